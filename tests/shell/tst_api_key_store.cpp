// Where an API key is kept: the key file (mode 0600 from its creation, replaced whole, read with
// a size cap) and the choice between the keyring and that file.

#include "common/memory_secret_store.h"
#include "common/test_files.h"

#include "shell/api_key_store.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

using namespace velmora;
using velmora::test::MemorySecretStore;

namespace {

// The permission bits of a file or folder, as the system reports them.
int modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

using Status = SecretResult::Status;
using Place = ApiKeyStore::Place;

} // namespace

class TestApiKeyStore : public QObject
{
    Q_OBJECT
private slots:
    void keyFileIsOnlyTheOwners();
    void keyFileReadsWhatItWrote_data();
    void keyFileReadsWhatItWrote();
    void keyFileRefusesWhatIsNoKeyFile();
    void placeOfTheKey_data();
    void placeOfTheKey();
    void loadPrefersTheKeyring();
    void forgetClearsBothPlaces();
};

void TestApiKeyStore::keyFileIsOnlyTheOwners()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config/velmora"));
    KeyFileStore store(folder);
    // Written under a lax umask, the folder and the file still shut others out.
    const mode_t oldMask = ::umask(0);
    const SecretResult written = store.write(QStringLiteral("brave"), QStringLiteral("BSAfirst"));
    ::umask(oldMask);
    QVERIFY2(written.ok(), qPrintable(written.error));
    QCOMPARE(store.pathFor(QStringLiteral("brave")), folder + QStringLiteral("/brave.key"));
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(store.pathFor(QStringLiteral("brave"))), 0600);

    // A file made readable by others meanwhile is replaced by one that is not, and no
    // temporary file stays behind.
    QFile::setPermissions(store.pathFor(QStringLiteral("brave")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QVERIFY(store.write(QStringLiteral("brave"), QStringLiteral("BSAsecond")).ok());
    QCOMPARE(modeOf(store.pathFor(QStringLiteral("brave"))), 0600);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("brave.key")});
    QCOMPARE(store.read(QStringLiteral("brave")).secret, QStringLiteral("BSAsecond"));

    // An existing folder keeps its mode.
    QDir().mkpath(dir.filePath(QStringLiteral("open")));
    QFile::setPermissions(dir.filePath(QStringLiteral("open")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::ExeOther);
    KeyFileStore inOpenFolder(dir.filePath(QStringLiteral("open")));
    QVERIFY(inOpenFolder.write(QStringLiteral("brave"), QStringLiteral("BSAthird")).ok());
    QCOMPARE(modeOf(dir.filePath(QStringLiteral("open"))), 0705);
    QCOMPARE(modeOf(inOpenFolder.pathFor(QStringLiteral("brave"))), 0600);
}

void TestApiKeyStore::keyFileReadsWhatItWrote_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("secret");
    QTest::newRow("a line") << QByteArray("BSAkey123\n") << int(Status::Ok) << "BSAkey123";
    QTest::newRow("blanks and CRLF around") << QByteArray("  BSAkey123 \r\n") << int(Status::Ok) << "BSAkey123";
    QTest::newRow("empty file: no key") << QByteArray("") << int(Status::NotFound) << "";
    QTest::newRow("only blanks: no key") << QByteArray(" \n\n") << int(Status::NotFound) << "";
    QTest::newRow("larger than any key") << QByteArray(KeyFileStore::kMaxBytes + 1, 'k') << int(Status::Failed) << "";
}

void TestApiKeyStore::keyFileReadsWhatItWrote()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QString, secret);
    QTemporaryDir dir;
    KeyFileStore store(dir.path());
    QCOMPARE(int(store.read(QStringLiteral("brave")).status), int(Status::NotFound));
    test::writeAll(store.pathFor(QStringLiteral("brave")), content);
    const SecretResult read = store.read(QStringLiteral("brave"));
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.secret, secret);
    if (read.status == Status::Failed)
        QVERIFY(!read.error.isEmpty());
}

void TestApiKeyStore::keyFileRefusesWhatIsNoKeyFile()
{
    QTemporaryDir dir;
    KeyFileStore store(dir.path());
    // A pipe would block the read for ever; a folder cannot be read.
    const QString path = store.pathFor(QStringLiteral("brave"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    SecretResult read = store.read(QStringLiteral("brave"));
    QCOMPARE(int(read.status), int(Status::Failed));
    QVERIFY2(read.error.contains(QStringLiteral("not a regular file")), qPrintable(read.error));
    QFile::remove(path);
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(int(store.read(QStringLiteral("brave")).status), int(Status::Failed));
    QVERIFY(!store.forget(QStringLiteral("brave")).ok());
    QVERIFY(QDir().rmdir(path));
    // Forgetting what is not there is no failure.
    QVERIFY(store.forget(QStringLiteral("brave")).ok());
}

void TestApiKeyStore::placeOfTheKey_data()
{
    QTest::addColumn<int>("keyring"); // how the keyring answers
    QTest::addColumn<bool>("allowFile");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("place");
    QTest::newRow("keyring") << int(Status::Ok) << false << true << int(Place::Keyring);
    QTest::newRow("keyring, file allowed: still the keyring") << int(Status::Ok) << true << true << int(Place::Keyring);
    QTest::newRow("no keyring, file not chosen: nowhere") << int(Status::Unavailable) << false << true << int(Place::None);
    QTest::newRow("no keyring, file chosen") << int(Status::Unavailable) << true << true << int(Place::File);
    // A keyring that is there but refuses (locked, denied) is no reason to write the key in the clear.
    QTest::newRow("keyring refuses") << int(Status::Failed) << true << false << int(Place::None);
}

void TestApiKeyStore::placeOfTheKey()
{
    QFETCH(int, keyring);
    QFETCH(bool, allowFile);
    QFETCH(bool, ok);
    QFETCH(int, place);
    QTemporaryDir dir;
    auto memory = std::make_shared<MemorySecretStore>(Status(keyring), QStringLiteral("no keyring here"));
    auto file = std::make_shared<KeyFileStore>(dir.path());
    ApiKeyStore store(memory, file, QStringLiteral("brave"));
    const ApiKeyStore::Saved saved = store.save(QStringLiteral("BSAkey"), allowFile);
    QCOMPARE(saved.ok, ok);
    QCOMPARE(int(saved.place), place);
    QCOMPARE(QFileInfo::exists(store.keyFilePath()), place == int(Place::File));
    QCOMPARE(memory->secrets.value(QStringLiteral("brave")), place == int(Place::Keyring) ? QStringLiteral("BSAkey") : QString());
    if (!ok)
        QVERIFY(!saved.error.isEmpty());

    const ApiKeyStore::Loaded loaded = store.load();
    QCOMPARE(loaded.keyringAvailable, keyring == int(Status::Ok));
    QCOMPARE(loaded.keyringProblem.isEmpty(), keyring == int(Status::Ok));
    QCOMPARE(loaded.key, place == int(Place::None) ? QString() : QStringLiteral("BSAkey"));
    QCOMPARE(int(loaded.place), place);
}

void TestApiKeyStore::loadPrefersTheKeyring()
{
    QTemporaryDir dir;
    auto memory = std::make_shared<MemorySecretStore>();
    auto file = std::make_shared<KeyFileStore>(dir.path());
    ApiKeyStore store(memory, file, QStringLiteral("brave"));
    // A key file from a time without a keyring is read while the keyring holds none ...
    QVERIFY(file->write(QStringLiteral("brave"), QStringLiteral("BSAold")).ok());
    QCOMPARE(store.load().key, QStringLiteral("BSAold"));
    QCOMPARE(int(store.load().place), int(Place::File));
    // ... and goes once the keyring keeps the key.
    QVERIFY(store.save(QStringLiteral("BSAnew"), false).ok);
    QVERIFY(!QFileInfo::exists(store.keyFilePath()));
    QCOMPARE(store.load().key, QStringLiteral("BSAnew"));
    QCOMPARE(int(store.load().place), int(Place::Keyring));

    // Without keyring support at all, the file is the only place.
    ApiKeyStore noKeyring(nullptr, file, QStringLiteral("brave"));
    QVERIFY(noKeyring.save(QStringLiteral("BSAfile"), true).ok);
    const ApiKeyStore::Loaded loaded = noKeyring.load();
    QCOMPARE(loaded.key, QStringLiteral("BSAfile"));
    QVERIFY(!loaded.keyringAvailable);
    QVERIFY(!loaded.keyringProblem.isEmpty());
}

void TestApiKeyStore::forgetClearsBothPlaces()
{
    QTemporaryDir dir;
    auto memory = std::make_shared<MemorySecretStore>();
    auto file = std::make_shared<KeyFileStore>(dir.path());
    ApiKeyStore store(memory, file, QStringLiteral("brave"));
    memory->secrets.insert(QStringLiteral("brave"), QStringLiteral("BSAkey"));
    QVERIFY(file->write(QStringLiteral("brave"), QStringLiteral("BSAkey")).ok());
    QString error;
    QVERIFY2(store.forget(&error), qPrintable(error));
    QVERIFY(memory->secrets.isEmpty());
    QVERIFY(!QFileInfo::exists(store.keyFilePath()));
    QVERIFY(store.load().key.isEmpty());

    // No keyring: there is nothing in it to forget, and the file still goes.
    auto none = std::make_shared<MemorySecretStore>(Status::Unavailable, QStringLiteral("no D-Bus"));
    ApiKeyStore withoutKeyring(none, file, QStringLiteral("brave"));
    QVERIFY(file->write(QStringLiteral("brave"), QStringLiteral("BSAkey")).ok());
    QVERIFY(withoutKeyring.forget(&error));
    QVERIFY(!QFileInfo::exists(store.keyFilePath()));
    // A keyring that refuses: forgetting is said to have failed.
    auto locked = std::make_shared<MemorySecretStore>(Status::Failed, QStringLiteral("locked"));
    ApiKeyStore lockedKeyring(locked, file, QStringLiteral("brave"));
    QVERIFY(!lockedKeyring.forget(&error));
    QCOMPARE(error, QStringLiteral("locked"));
}

QTEST_GUILESS_MAIN(TestApiKeyStore)
#include "tst_api_key_store.moc"
