#pragma once

#include <QString>

namespace velmora {

// What a secret store answered to one request.
struct SecretResult
{
    enum class Status
    {
        Ok,          // done (read: the secret is in `secret`)
        NotFound,    // the store works and holds no such secret
        Unavailable, // there is no such store here (no keyring, no D-Bus session)
        Failed,      // the store is there but refused or failed (locked, denied, a disk error)
    };
    Status status = Status::Failed;
    QString secret;
    QString error; // one line for the user, for Unavailable and Failed; never the secret

    bool ok() const { return status == Status::Ok; }
    static SecretResult done(QString secret = {}) { return {Status::Ok, std::move(secret), {}}; }
    static SecretResult notFound() { return {Status::NotFound, {}, {}}; }
    static SecretResult failure(Status status, QString why) { return {status, {}, std::move(why)}; }
};

// A place that keeps secrets by name: the desktop keyring, a key file, memory in tests. The calls
// block until the store has answered; call them from the thread that owns the store.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual SecretResult read(const QString &name) = 0;
    virtual SecretResult write(const QString &name, const QString &secret) = 0;
    // Removes the secret; removing one that is not there is no failure.
    virtual SecretResult forget(const QString &name) = 0;
};

// Secrets as files <folder>/<name>.key that only their owner may read or write (mode 0600),
// for a desktop without a keyring. The secret is stored unencrypted. A file is replaced whole
// (written beside it and renamed), created with mode 0600 from the start, so that no other user
// can open it at any moment; a folder it creates gets mode 0700.
class KeyFileStore : public SecretStore
{
public:
    explicit KeyFileStore(QString folder);

    SecretResult read(const QString &name) override;
    SecretResult write(const QString &name, const QString &secret) override;
    SecretResult forget(const QString &name) override;

    QString pathFor(const QString &name) const;

    // A key is a line of text: a larger file is refused unread.
    static constexpr qint64 kMaxBytes = 4096;

private:
    QString m_folder;
};

} // namespace velmora
