#pragma once

// A SecretStore in memory for tests: a keyring that works, or one that answers every request
// with the status it is given (no keyring here, a locked one).

#include "shell/secret_store.h"

#include <QHash>

namespace velmora::test {

class MemorySecretStore : public SecretStore
{
public:
    explicit MemorySecretStore(SecretResult::Status answer = SecretResult::Status::Ok, QString why = {})
        : m_answer(answer), m_why(std::move(why))
    {
    }

    SecretResult read(const QString &name) override
    {
        ++requests;
        if (m_answer != SecretResult::Status::Ok)
            return SecretResult::failure(m_answer, m_why);
        return secrets.contains(name) ? SecretResult::done(secrets.value(name)) : SecretResult::notFound();
    }
    SecretResult write(const QString &name, const QString &secret) override
    {
        ++requests;
        if (m_answer != SecretResult::Status::Ok)
            return SecretResult::failure(m_answer, m_why);
        secrets.insert(name, secret);
        return SecretResult::done();
    }
    SecretResult forget(const QString &name) override
    {
        ++requests;
        if (m_answer != SecretResult::Status::Ok)
            return SecretResult::failure(m_answer, m_why);
        secrets.remove(name);
        return SecretResult::done();
    }

    QHash<QString, QString> secrets;
    int requests = 0;

private:
    SecretResult::Status m_answer;
    QString m_why;
};

} // namespace velmora::test
