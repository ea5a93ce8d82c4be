#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace velmora::test {

// What one run of velmora-cli left: its exit status and both streams.
struct CliResult
{
    int exitCode = -1; // -1 when the program crashed or did not finish in time
    QByteArray out;
    QByteArray err;
};

// The velmora-cli of this build folder.
inline QString cliPath()
{
    return QStringLiteral(VELMORA_BINARY_DIR "/velmora-cli");
}

// Waits for a started velmora-cli and collects what it printed.
inline CliResult finishCli(QProcess &process)
{
    CliResult result;
    if (!process.waitForFinished(120000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Runs velmora-cli with the given arguments and environment to its end.
inline CliResult runCli(const QStringList &args,
                        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(cliPath(), args);
    return finishCli(process);
}

} // namespace velmora::test
