/*
 * Keeps one named API key in the desktop keyring when one works, else in a key file, and tells
 * callers where the key ended up and why a place could not be used. load() asks the keyring first
 * and reads the file only when the keyring gave no non-empty key. save() writes to the keyring
 * first and then removes the file copy; it uses the file only when the keyring write neither
 * succeeded nor failed outright and allowFile is set. forget() clears both places. All three share
 * the keyring store (which may be null), the file store and the key's name.
 */
#include "shell/api_key_store.h"

#include "shell/service_settings.h"

#include <QFileInfo>

namespace velmora {

namespace {

// NotFound means the keyring answered but holds no key, so it still counts as usable; any status
// other than Ok and NotFound makes it unavailable.
bool keyringWorks(const SecretResult &result)
{
    return result.status == SecretResult::Status::Ok || result.status == SecretResult::Status::NotFound;
}

} // namespace

ApiKeyStore::ApiKeyStore(std::shared_ptr<SecretStore> keyring, std::shared_ptr<KeyFileStore> file, QString name)
    : m_keyring(std::move(keyring)), m_file(std::move(file)), m_name(std::move(name))
{
}

QString ApiKeyStore::defaultKeyFolder()
{
    return QFileInfo(ServiceSettings::defaultIniPath()).absolutePath();
}

std::shared_ptr<ApiKeyStore> ApiKeyStore::forBrave(std::shared_ptr<SecretStore> keyring)
{
    return std::make_shared<ApiKeyStore>(std::move(keyring), std::make_shared<KeyFileStore>(defaultKeyFolder()),
                                         QStringLiteral("brave"));
}

QString ApiKeyStore::keyFilePath() const
{
    return m_file->pathFor(m_name);
}

ApiKeyStore::Loaded ApiKeyStore::load()
{
    Loaded loaded;
    if (m_keyring) {
        const SecretResult fromKeyring = m_keyring->read(m_name);
        loaded.keyringAvailable = keyringWorks(fromKeyring);
        if (!loaded.keyringAvailable)
            loaded.keyringProblem = fromKeyring.error;
        // An empty secret in the keyring is passed over, and the key file is read instead.
        if (fromKeyring.ok() && !fromKeyring.secret.isEmpty()) {
            loaded.key = fromKeyring.secret;
            loaded.place = Place::Keyring;
            return loaded;
        }
    } else {
        loaded.keyringProblem = QStringLiteral("this build of Velmora has no keyring support");
    }
    const SecretResult fromFile = m_file->read(m_name);
    if (fromFile.ok()) {
        loaded.key = fromFile.secret;
        loaded.place = Place::File;
    } else if (fromFile.status != SecretResult::Status::NotFound) {
        loaded.fileProblem = fromFile.error;
    }
    return loaded;
}

ApiKeyStore::Saved ApiKeyStore::save(const QString &key, bool allowFile)
{
    Saved saved;
    if (m_keyring) {
        const SecretResult written = m_keyring->write(m_name, key);
        if (written.ok()) {
            saved.ok = true;
            saved.place = Place::Keyring;
            // An unencrypted copy from a time without a keyring has no reason to stay.
            const SecretResult removed = m_file->forget(m_name);
            if (!removed.ok())
                saved.error = removed.error;
            return saved;
        }
        // Failed ends the save here, so a key the keyring refused is not written to the file; any
        // other non-ok status goes on to the file.
        if (written.status == SecretResult::Status::Failed) {
            saved.error = written.error;
            return saved;
        }
    }
    // Without permission for the file, the save still succeeds with Place::None, and the key is
    // kept nowhere.
    if (!allowFile) {
        saved.ok = true;
        return saved;
    }
    const SecretResult written = m_file->write(m_name, key);
    saved.ok = written.ok();
    saved.place = written.ok() ? Place::File : Place::None;
    saved.error = written.error;
    return saved;
}

bool ApiKeyStore::forget(QString *error)
{
    QStringList problems;
    if (m_keyring) {
        const SecretResult removed = m_keyring->forget(m_name);
        // No keyring here means it holds nothing to forget.
        if (removed.status == SecretResult::Status::Failed)
            problems << removed.error;
    }
    // The file is cleared even when the keyring failed, and both reasons are joined with "; ".
    const SecretResult removed = m_file->forget(m_name);
    if (!removed.ok())
        problems << removed.error;
    if (!problems.isEmpty() && error)
        *error = problems.join(QStringLiteral("; "));
    return problems.isEmpty();
}

} // namespace velmora
