/*
 * Runs nginx as a foreground child process that serves a folder over TLS on loopback, for tests.
 * start() checks the tools with missing(), has openssl make a self-signed EC key and certificate
 * in the temporary folder, and picks a free port. It then writes an nginx.conf that keeps every
 * file nginx writes inside that folder, launches nginx and polls the port until it accepts a
 * connection. stop(), which the destructor also calls, terminates the process and kills it if
 * needed. trustCertificate() has a certificate to add only after start() has written cert.pem.
 */
#include "nginx_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmora::test {

namespace {

// Folders searched when a program is not on PATH, because sbin folders are often missing from a
// user's PATH.
const QStringList kSystemFolders = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                    QStringLiteral("/sbin")};

// Full path of the executable, searching PATH first and then kSystemFolders; empty when neither
// has it.
QString program(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, kSystemFolders) : found;
}

// Listening on port 0 makes the system pick a free loopback port, which is read back; the probe
// closes when it leaves scope, so nginx can bind the port afterwards. Returns 0 when listening
// fails.
std::uint16_t freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

// Stops a still-running nginx so no child process outlives the object.
NginxServer::~NginxServer()
{
    stop();
}

// The checks run in order and the first failing one gives the reason; an empty string means
// start() may proceed.
QString NginxServer::missing()
{
    if (program(QStringLiteral("nginx")).isEmpty())
        return QStringLiteral("nginx is not installed");
    if (program(QStringLiteral("openssl")).isEmpty())
        return QStringLiteral("openssl is not installed");
    if (!QSslSocket::supportsSsl())
        return QStringLiteral("Qt has no TLS back end");
    return QString();
}

bool NginxServer::start(const QString &root, bool http2, QString *why)
{
    if (const QString reason = missing(); !reason.isEmpty()) {
        *why = reason;
        return false;
    }
    // QTemporaryDir creates its folder when the object is built; it is invalid when that failed.
    if (!m_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    const QString dir = m_dir.path();
    // A certificate of its own for this server, for 2 days.
    QProcess openssl;
    // Merged channels put openssl's error text into the single readAll() used for the reason
    // below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(program(QStringLiteral("openssl")),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
                   dir + QStringLiteral("/key.pem"), QStringLiteral("-out"), certificatePath()});
    // A 30 s timeout and a nonzero exit both fail, with openssl's own output as the reason.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        *why = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAll()).trimmed();
        return false;
    }
    // The port is chosen before the config is written because the listen directive embeds it.
    m_port = freePort();
    const QString listen = QStringLiteral("127.0.0.1:%1 ssl%2").arg(m_port).arg(http2 ? " http2" : "");
    const QString temp = dir + QStringLiteral("/temp");
    // The temp paths in the config name subfolders of temp, so temp itself must exist first.
    QDir().mkpath(temp);
    // daemon off and master_process off keep nginx in the foreground as one process, so m_process
    // is the server and terminating it ends serving. Every writable path is under dir: %1 is dir,
    // %2 temp, %3 the listen string, %4 root.
    const QByteArray config = QStringLiteral("daemon off;\n"
                                             "master_process off;\n"
                                             "worker_processes 1;\n"
                                             "pid %1/nginx.pid;\n"
                                             "error_log %1/error.log warn;\n"
                                             "events { worker_connections 256; }\n"
                                             "http {\n"
                                             "  access_log off;\n"
                                             "  client_body_temp_path %2/body;\n"
                                             "  proxy_temp_path %2/proxy;\n"
                                             "  fastcgi_temp_path %2/fastcgi;\n"
                                             "  uwsgi_temp_path %2/uwsgi;\n"
                                             "  scgi_temp_path %2/scgi;\n"
                                             "  types { text/html html; }\n"
                                             "  default_type application/octet-stream;\n"
                                             "  keepalive_timeout 60s;\n"
                                             "  server {\n"
                                             "    listen %3;\n"
                                             "    ssl_certificate %1/cert.pem;\n"
                                             "    ssl_certificate_key %1/key.pem;\n"
                                             "    root %4;\n"
                                             "  }\n"
                                             "}\n")
                                  .arg(dir, temp, listen, root)
                                  .toUtf8();
    QFile file(dir + QStringLiteral("/nginx.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        *why = QStringLiteral("cannot write nginx.conf");
        return false;
    }
    file.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -p makes dir the prefix, and -e sends errors logged before the config is read to the same
    // error.log.
    m_process.start(program(QStringLiteral("nginx")),
                    {QStringLiteral("-p"), dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"),
                     QStringLiteral("-e"), dir + QStringLiteral("/error.log")});
    // Up once it takes connections.
    const QDeadlineTimer deadline(10000);
    // Each round waits up to 200 ms for a connection; if nginx has meanwhile exited,
    // waitForFinished(20) returns true and the loop ends early instead of waiting out the 10 s.
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        if (m_process.waitForFinished(20))
            break;
    }
    // The reason joins nginx's output with error.log and keeps the last 300 characters.
    QFile log(dir + QStringLiteral("/error.log"));
    log.open(QIODevice::ReadOnly);
    *why = QStringLiteral("nginx did not start: ") +
           QString::fromLocal8Bit(m_process.readAll() + log.readAll()).trimmed().right(300);
    // Ends an nginx that is still running but never accepted a connection.
    stop();
    return false;
}

void NginxServer::stop()
{
    // Returns early when nginx never started or has already exited, so calling stop() and then the
    // destructor is harmless.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks for a graceful exit first and kills only if the process is still running after 5 s.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void NginxServer::trustCertificate() const
{
    // Adds the certificate to the process-wide default, so configurations taken from the default
    // afterwards trust it; configurations copied earlier are not affected.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificatePath());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace velmora::test
