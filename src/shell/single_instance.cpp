#include "shell/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace velmora {

namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kAttempts = 5;

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable() > 0)
                readClient(socket);
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::defaultKey()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return QStringLiteral("velmora-") + user;
}

QString SingleInstance::lockFilePath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(m_key + QStringLiteral(".lock"));
}

bool SingleInstance::tellRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(QByteArray(kActivateMessage) + '\n');
    socket.flush();
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

SingleInstance::Role SingleInstance::start()
{
    // A running instance answers on its socket: tell it and end.
    if (tellRunningInstance())
        return Role::Second;

    // Own the instance before listening, so two starts at once cannot both listen; a lock left
    // by a killed process is taken over (QLockFile checks the owner's process).
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    m_lock->setStaleLockTime(0);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (m_lock->tryLock(100)) {
            // A socket of a killed process would block listening.
            QLocalServer::removeServer(m_key);
            m_server.setSocketOptions(QLocalServer::UserAccessOption);
            m_server.listen(m_key);
            return Role::First;
        }
        // Someone else holds the lock: it may still be starting up.
        if (tellRunningInstance())
            return Role::Second;
        QThread::msleep(100);
    }
    return Role::Detached;
}

void SingleInstance::readClient(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        if (line == kActivateMessage)
            emit activateRequested();
    }
}

} // namespace velmora
