// Times saving and opening large project files and reading large or hostile RTF articles, and
// the memory that opening costly project files takes, in this process (read into a workspace)
// and in `velmora-cli show`, against ten times the file's size plus 50 MB.
#include "bench_memory.h"
#include "bench_project_files.h"

#include "store/project_file.h"
#include "store/rtf.h"
#include "velmora_config.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace velmora;

namespace {

// Wall-clock milliseconds of one call of f.
template <typename F> double millis(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The peak resident memory of a program run to its end, in MB; -1 when it could not run. Read
// from its VmHWM while it runs (the exit figures of wait4 also count the memory of this process,
// which the child shares until it starts the program).
double childPeakMegabytes(const QByteArray &program, const QList<QByteArray> &args)
{
    // The argument vector is the program path, then args, then a null end. The pointers point into
    // the byte arrays, which outlive the spawn as parameters.
    std::vector<char *> argv{const_cast<char *>(program.constData())};
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output and error go to /dev/null, so nothing it prints breaks the
    // table.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    const QString statusPath = QStringLiteral("/proc/%1/status").arg(pid);
    double peak = -1;
    // Polls every 2 ms. The loop reads the child's VmHWM first and then checks without blocking
    // whether the child has ended; once it is reaped, its /proc entry is gone. VmHWM is a
    // high-water mark, so only growth after the last reading can be missed.
    while (true) {
        QFile status(statusPath);
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    peak = qMax(peak, line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0);
            }
        }
        int wstatus = 0;
        if (waitpid(pid, &wstatus, WNOHANG) == pid)
            return peak;
        usleep(2000);
    }
}

// For each costly case, the file is written, opened in this process and opened by the command-line
// tool. Both figures are printed beside the bound of ten times the file's size plus 50 MB.
void openingCosts(const QTemporaryDir &dir)
{
    using namespace velmora::bench;
    std::printf("\n%-58s %8s %8s %10s %10s %8s\n", "opening a project file", "MB file", "bound", "MB opened",
                "MB show", "result");
    const QByteArray cli = QByteArrayLiteral(VELMORA_BUILD_DIR "/velmora-cli");
    for (const ProjectFileCase &c : projectFileCases()) {
        // Every case is written to the same path, over the previous case.
        const QString path = dir.filePath(QStringLiteral("cost.vlm"));
        // A case whose bytes cannot all be written is skipped and prints no row.
        if (!writeProjectFile(path, c.bytes()))
            continue;
        // Size is in MiB (bytes / 1,048,576), the same unit as the bound.
        const double size = QFileInfo(path).size() / 1048576.0;
        resetPeak();
        const double before = residentMegabytes();
        bool opened = false;
        {
            Workspace ws;
            opened = LoadProjectFile(ws, path);
        }
        const double inProcess = peakMegabytes() - before;
        // -1 is printed when the tool is not built or could not be run.
        const double show = QFileInfo(QString::fromUtf8(cli)).isExecutable()
                                ? childPeakMegabytes(cli, {"show", QFile::encodeName(path)})
                                : -1;
        std::printf("%-58s %8.1f %8.1f %10.1f %10.1f %8s\n", c.name, size, 10 * size + 50, inProcess, show,
                    opened ? "opened" : "refused");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.vlm"));

    Workspace ws;
    QList<SentenceList::Row> rows;
    // Rows get 100,000 distinct sentences that share 20 addresses (i % 20).
    for (int i = 0; i < 100000; ++i)
        rows.append({QStringLiteral("Sentence %1 about green tea, its history and its taste.").arg(i),
                     QStringLiteral("http://example.com/page%1.html").arg(i % 20), false, 0});
    ws.sentences.append(rows);
    for (int i = 0; i < 200; ++i)
        ws.subtopics.append(QStringLiteral("Subtopic %1").arg(i));
    QString article;
    // Lines carry non-ASCII letters and CR LF ends, so saving and the RTF step handle both.
    for (int i = 0; i < 5000; ++i)
        article += QStringLiteral("Line %1 of the article with café and € and Ω.\r\n").arg(i);
    ws.article = article;
    ws.keyword = QStringLiteral("green tea");

    std::printf("save 100000 sentences:            %8.1f ms\n", millis([&] { SaveProjectFile(ws, path); }));
    Workspace back;
    // Loading into a second workspace gives the load an empty target.
    std::printf("open 100000 sentences:            %8.1f ms\n", millis([&] { LoadProjectFile(back, path); }));

    const QString rtf = plainTextToRtf(article);
    std::printf("read RTF article (%6lld KB):      %8.1f ms\n", static_cast<long long>(rtf.size() / 1024),
                millis([&] { rtfToPlainText(rtf); }));
    // 1,000,000 opening braces and then as many closing ones: nesting 1,000,000 deep.
    const QString deep = QStringLiteral("{\\rtf1 ") + QString(1000000, u'{') + QString(1000000, u'}');
    std::printf("read 1,000,000 nested groups:     %8.1f ms\n", millis([&] { rtfToPlainText(deep); }));
    // 4 << 20 is 4,194,304 x characters, all in one control word.
    const QString word = QStringLiteral("{\\rtf1 \\") + QString(4 << 20, u'x') + QStringLiteral(" x}");
    std::printf("read a 4 MB control word:         %8.1f ms\n", millis([&] { rtfToPlainText(word); }));
    openingCosts(dir);
    return 0;
}
