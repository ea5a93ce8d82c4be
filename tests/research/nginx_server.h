#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace velmora::test {

// nginx from Debian serving a folder over TLS on 127.0.0.1, with HTTP/2 offered (ALPN) or not.
// Its certificate, for 127.0.0.1 and localhost, is made at start with openssl and trusted by no
// one: trustCertificate() adds it to this process's default TLS configuration only. nginx runs
// as a child process in the foreground with its files in a temporary folder, until stop() or
// the destructor.
class NginxServer
{
public:
    NginxServer() = default;
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // Why nginx cannot run here (not installed, no openssl), or empty.
    static QString missing();

    // Starts serving `root` on a free port; false with the reason in *why.
    bool start(const QString &root, bool http2, QString *why);
    void stop();

    std::uint16_t port() const { return m_port; }
    QString certificatePath() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

    // Makes this process trust the certificate (besides the system's authorities).
    void trustCertificate() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    std::uint16_t m_port = 0;
};

} // namespace velmora::test
