// The desktop keyring through QtKeychain, for real: GNOME Keyring in a private D-Bus session
// stores, reads and forgets a key, and the key's text is in no file of the home folder (the
// keyring keeps it encrypted).

#include "keyring_session.h"

#include "keyring/keychain_store.h"
#include "shell/api_key_store.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

class TestKeychainStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storeReadAndForget();
    void keyStoreUsesTheKeyringAndLeavesNoCopy();
};

void TestKeychainStore::initTestCase()
{
    if (!inKeyringSession())
        QSKIP(kNoKeyringSession);
}

void TestKeychainStore::storeReadAndForget()
{
    KeychainStore keyring(20000);
    const QString key = testKey("First");
    QCOMPARE(int(keyring.read(QStringLiteral("brave")).status), int(SecretResult::Status::NotFound));

    SecretResult result = keyring.write(QStringLiteral("brave"), key);
    QVERIFY2(result.ok(), qPrintable(result.error));
    result = keyring.read(QStringLiteral("brave"));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.secret, key);
    // Another name is another secret.
    QCOMPARE(int(keyring.read(QStringLiteral("other")).status), int(SecretResult::Status::NotFound));

    // Writing again replaces it.
    QVERIFY(keyring.write(QStringLiteral("brave"), testKey("Second")).ok());
    QCOMPARE(keyring.read(QStringLiteral("brave")).secret, testKey("Second"));

    // The keyring keeps it on disk, encrypted: no file of the home folder holds its text.
    QVERIFY2(!QDir(QDir::homePath() + QStringLiteral("/.local/share/keyrings"))
                  .entryList({QStringLiteral("*.keyring")}, QDir::Files)
                  .isEmpty(),
             "the login keyring was not written to disk");
    QCOMPARE(filesHolding(QDir::homePath(), testKey("Second").toLatin1()), QStringList());
    QCOMPARE(filesHolding(QDir::homePath(), testKey("First").toLatin1()), QStringList());

    QVERIFY(keyring.forget(QStringLiteral("brave")).ok());
    QCOMPARE(int(keyring.read(QStringLiteral("brave")).status), int(SecretResult::Status::NotFound));
    // Forgetting again is no failure.
    QVERIFY(keyring.forget(QStringLiteral("brave")).ok());
}

void TestKeychainStore::keyStoreUsesTheKeyringAndLeavesNoCopy()
{
    const std::shared_ptr<ApiKeyStore> store = ApiKeyStore::forBrave(std::make_shared<KeychainStore>(20000));
    QCOMPARE(store->keyFilePath(), QDir::homePath() + QStringLiteral("/.config/velmora/brave.key"));
    ApiKeyStore::Loaded loaded = store->load();
    QVERIFY2(loaded.keyringAvailable, qPrintable(loaded.keyringProblem));
    QVERIFY(loaded.key.isEmpty());

    // An unencrypted copy left from a time without a keyring goes when the keyring takes the key.
    KeyFileStore file(ApiKeyStore::defaultKeyFolder());
    QVERIFY(file.write(QStringLiteral("brave"), testKey("Old")).ok());
    QCOMPARE(store->load().key, testKey("Old"));
    const ApiKeyStore::Saved saved = store->save(testKey("Kept"), true);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    QCOMPARE(int(saved.place), int(ApiKeyStore::Place::Keyring));
    QVERIFY(!QFileInfo::exists(store->keyFilePath()));

    loaded = store->load();
    QCOMPARE(loaded.key, testKey("Kept"));
    QCOMPARE(int(loaded.place), int(ApiKeyStore::Place::Keyring));
    QCOMPARE(filesHolding(QDir::homePath(), testKey("Kept").toLatin1()), QStringList());
    QCOMPARE(filesHolding(QDir::homePath(), testKey("Old").toLatin1()), QStringList());

    QString error;
    QVERIFY2(store->forget(&error), qPrintable(error));
    QVERIFY(store->load().key.isEmpty());
    QCOMPARE(int(KeychainStore().read(QStringLiteral("brave")).status), int(SecretResult::Status::NotFound));
}

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
