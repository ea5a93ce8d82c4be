#pragma once

#include "shell/secret_store.h"

#include <QString>

#include <memory>

namespace velmora {

// Where Velmora keeps one web-search API key: in the desktop keyring when there is one; where
// there is none, only when the writer chose it, in a key file readable only by the user
// (unencrypted). Never in services.ini, logs or projects.
class ApiKeyStore
{
public:
    enum class Place
    {
        None,    // nowhere: the key lives only as long as the program
        Keyring, // the desktop keyring (Secret Service, KWallet)
        File,    // the key file
    };

    // keyring may be null (no keyring support built in); file is the key file store.
    ApiKeyStore(std::shared_ptr<SecretStore> keyring, std::shared_ptr<KeyFileStore> file, QString name);

    struct Loaded
    {
        QString key;              // empty when no key is kept
        Place place = Place::None;
        bool keyringAvailable = false;
        QString keyringProblem;   // why the keyring cannot be used, when it cannot
        QString fileProblem;      // why the key file could not be read, when it could not
    };
    // The key from the keyring, else from the key file.
    Loaded load();

    struct Saved
    {
        bool ok = false;
        Place place = Place::None;
        QString error;
    };
    // Keeps key in the keyring when it is available (and removes a key file left from a time
    // without one); else in the key file when allowFile; else nowhere (ok, Place::None).
    Saved save(const QString &key, bool allowFile);

    // Removes the key from the keyring and the key file. False with the reason when one of them
    // still holds it.
    bool forget(QString *error = nullptr);

    QString keyFilePath() const;
    QString name() const { return m_name; }

    // <per-user config folder>/velmora, where services.ini and the key files live.
    static QString defaultKeyFolder();
    // The store of the Brave Search key ("brave": <config>/velmora/brave.key) over keyring.
    static std::shared_ptr<ApiKeyStore> forBrave(std::shared_ptr<SecretStore> keyring);

private:
    std::shared_ptr<SecretStore> m_keyring;
    std::shared_ptr<KeyFileStore> m_file;
    QString m_name;
};

} // namespace velmora
