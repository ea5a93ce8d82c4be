#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace velmora {

// One running program per user. The first start owns a lock file in the runtime folder and
// listens on a local socket; a later start finds it, sends "activate" and is told to end, so
// the running window comes to the front instead of a second one opening.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `key` names the lock file and the socket; the default is one per user.
    explicit SingleInstance(const QString &key = defaultKey(), QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Role {
        First,    // this process is the running instance and listens for later starts
        Second,   // another instance runs and was asked to come to the front: end now
        Detached, // another instance holds the lock but could not be reached: start anyway
    };

    // Decides this process's role. Call once, before showing any window.
    Role start();

    static QString defaultKey();
    QString serverName() const { return m_key; }
    QString lockFilePath() const;

    // The message a later start sends.
    static constexpr const char *kActivateMessage = "activate";

signals:
    // A later start asked the running instance to come to the front.
    void activateRequested();

private:
    bool tellRunningInstance();
    void readClient(class QLocalSocket *socket);

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace velmora
