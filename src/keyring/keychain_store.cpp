/*
 * Runs QtKeychain read, write and delete jobs synchronously. Each public method builds one job
 * under kService and hands it to runJob, which waits in a local event loop up to the timeout and
 * maps the job's error to a SecretResult. read turns an empty entry into not found, and forget
 * treats a missing entry as removed.
 */
#include "keyring/keychain_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace velmora {

namespace {

// What a finished job left, shared with its handler: a job that outlives the wait (the keyring
// still asking the user) finishes on its own and deletes itself.
struct JobOutcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString secret;
};

SecretResult runJob(QKeychain::Job *job, int timeoutMs, bool readsSecret)
{
    // The outcome is held by a shared pointer, so the handler's copy stays valid even if the job
    // finishes after runJob has returned.
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    // The job deletes itself when it ends, so a job still waiting on the keyring after the timeout
    // needs no cleanup here.
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, readsSecret, &loop](QKeychain::Job *done) {
        outcome->finished = true;
        outcome->error = done->error();
        outcome->errorString = done->errorString();
        // This cast is only sound because callers pass readsSecret true only together with a
        // ReadPasswordJob.
        if (readsSecret && done->error() == QKeychain::NoError)
            outcome->secret = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() needs no loop. ExcludeUserInputEvents keeps mouse and key
    // input from being handled during the wait.
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome->finished) {
        QObject::disconnect(job, nullptr, &loop, nullptr);
        // The timeout is reported in whole seconds: 60000 ms reads 60 s, and 1500 ms reads 1 s.
        return SecretResult::failure(SecretResult::Status::Unavailable,
                                     QStringLiteral("the keyring did not answer within %1 s").arg(timeoutMs / 1000));
    }
    const QString reason = outcome->errorString.simplified();
    switch (outcome->error) {
    case QKeychain::NoError:
        return SecretResult::done(outcome->secret);
    case QKeychain::EntryNotFound:
        return SecretResult::notFound();
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return SecretResult::failure(SecretResult::Status::Failed,
                                     QStringLiteral("the keyring refused access (%1)").arg(reason));
    case QKeychain::CouldNotDeleteEntry:
        return SecretResult::failure(SecretResult::Status::Failed,
                                     QStringLiteral("the keyring could not remove the key (%1)").arg(reason));
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    // No backend, not implemented and other errors all end here as Unavailable, with the system's
    // text or a default one.
    return SecretResult::failure(SecretResult::Status::Unavailable,
                                 reason.isEmpty() ? QStringLiteral("no keyring answered") : reason);
}

} // namespace

KeychainStore::KeychainStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

SecretResult KeychainStore::read(const QString &name)
{
    auto *job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
    job->setKey(name);
    SecretResult result = runJob(job, m_timeoutMs, true);
    // An entry holding nothing is no key.
    if (result.ok() && result.secret.isEmpty())
        return SecretResult::notFound();
    return result;
}

SecretResult KeychainStore::write(const QString &name, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
    job->setKey(name);
    job->setTextData(secret);
    return runJob(job, m_timeoutMs, false);
}

SecretResult KeychainStore::forget(const QString &name)
{
    auto *job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
    job->setKey(name);
    SecretResult result = runJob(job, m_timeoutMs, false);
    // Removing a key that is not there counts as done.
    if (result.status == SecretResult::Status::NotFound)
        return SecretResult::done();
    return result;
}

} // namespace velmora
