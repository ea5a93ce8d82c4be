// Window figures: time from start to the main window's first paint, the time to fill the
// sentence list with 30,000 rows and draw them (top, then scrolled to the end), and the memory
// that opening costly project files takes in the window (target: ten times the file's size plus
// 50 MB).
//
//     ./build/bench/bench_ui
//
// Runs on the offscreen platform unless a display is set. Targets: first paint under 1 s,
// filling and drawing 30,000 rows under 2 s.

#include "bench_memory.h"
#include "bench_project_files.h"
#include "main_window.h"
#include "sentence_list_view.h"
#include "widget_prompts.h"

#include "store/project_commands.h"
#include "workspace/sentence_commands.h"
#include "workspace/sentence_list.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Watches for the first paint: the filter only records that a Paint event reached the object it is
// installed on, and main polls `painted` to stop the start-up clock.
class FirstPaint : public QObject
{
public:
    // Set once and never cleared, so only the first paint counts.
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // Returning false passes every event on to the window, so watching does not change what
        // gets drawn.
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform is chosen only when none of the three variables is set, and before
    // QApplication reads them.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Data and settings go into folders inside the temporary directory, so each run starts empty
    // and leaves nothing behind once `home` is destroyed.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());

    QElapsedTimer clock;
    // The clock starts before QApplication is built, so the first-paint figure includes
    // application start-up.
    clock.start();
    QApplication app(argc, argv);

    velmora::Workspace ws;
    velmora::WidgetPrompts prompts;
    prompts.setUnattended(true);
    velmora::MainWindow window(ws, prompts, home.path());
    FirstPaint watcher;
    // The filter sits on the window itself, so paints that reach only child widgets do not end the
    // wait.
    window.installEventFilter(&watcher);
    window.load();
    window.show();
    // Events are handled in 10 ms slices until a paint is seen, with a 10 s cap; a window that
    // never paints reports about 10000 ms.
    while (!watcher.painted && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 firstPaint = clock.elapsed();
    std::printf("window start to first paint: %lld ms (target < 1000 ms)\n",
                static_cast<long long>(firstPaint));

    // 30,000 rows of sentence-like text with their addresses.
    QList<velmora::SentenceList::Row> rows;
    rows.reserve(30000);
    for (int i = 0; i < 30000; ++i) {
        velmora::SentenceList::Row row;
        row.text =
            QStringLiteral(
                "Sentence %1 about green tea, its leaves, brewing temperature and the taste it leaves.")
                .arg(i);
        // i % 20 makes the addresses cycle over 20 pages, so many rows share an address.
        row.url = QStringLiteral("http://127.0.0.1:8765/page%1.html").arg(i % 20);
        rows.append(row);
    }
    auto *view = window.findChild<velmora::SentenceListView *>(QStringLiteral("lstSentence"));

    clock.restart();
    ws.sentences.append(rows);
    velmora::recolourSentences(ws.sentences);
    // Queued updates are handled before each forced repaint; after scrolling to the maximum, the
    // second repaint draws the last rows.
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    const qint64 fill = clock.elapsed();
    std::printf("fill and draw 30000 sentence rows: %lld ms (target < 2000 ms)\n",
                static_cast<long long>(fill));

    clock.restart();
    velmora::selectAllSentences(ws);
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    std::printf("select all 30000 rows and redraw: %lld ms\n", static_cast<long long>(clock.elapsed()));

    std::printf("\n%-58s %8s %8s %10s %8s %8s\n", "opening a project file in the window", "MB file", "bound",
                "MB opened", "ms", "result");
    for (const velmora::bench::ProjectFileCase &c : velmora::bench::projectFileCases()) {
        const QString path = home.filePath(QStringLiteral("cost.vlm"));
        // A case whose file cannot be written is left out of the table.
        if (!velmora::bench::writeProjectFile(path, c.bytes()))
            continue;
        // Each case opens into a new project, so rows from the earlier steps are not kept
        // alongside it.
        velmora::newProject(ws);
        QCoreApplication::processEvents();
        // The size is in MiB, so a 20,971,520-byte file shows 20.0 with a bound of 10 * 20 + 50 =
        // 250.
        const double size = QFileInfo(path).size() / 1048576.0;
        // The peak is reset and a baseline is taken, so the printed figure is the peak growth
        // during opening and drawing.
        velmora::bench::resetPeak();
        const double before = velmora::bench::residentMegabytes();
        clock.restart();
        const bool opened = velmora::LoadProjectFile(ws, path);
        QCoreApplication::processEvents();
        window.repaint();
        QCoreApplication::processEvents();
        const qint64 ms = clock.elapsed();
        std::printf("%-58s %8.1f %8.1f %10.1f %8lld %8s\n", c.name, size, 10 * size + 50,
                    velmora::bench::peakMegabytes() - before, static_cast<long long>(ms),
                    opened ? "opened" : "refused");
        // Each row is flushed as soon as it is measured, so slow cases show their results as they
        // finish.
        std::fflush(stdout);
    }
    velmora::newProject(ws);

    // This is the same call the program makes when the desktop session ends.
    window.sessionEnding();
    return 0;
}
