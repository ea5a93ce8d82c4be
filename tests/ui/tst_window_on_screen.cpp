// The window on a real X server (Xvfb, 1920x1080), read back from the screen: the progress bar in
// the middle of a slow run, the completion notice, and the maximised window with and without a
// window manager (openbox). The offscreen platform repaints whole widgets when grabbed and hides
// paint faults, so these pictures come from the X server itself. Each test saves its screen under
// <build>/screens/.
//
// Run from CTest on the offscreen platform, the program starts itself again on an X server of its
// own and reports that run's result.

#include "image_button.h"
#include "search_complete_notice.h"
#include "ui_fixture.h"

#include "gateway/builtin_gateway.h"
#include "research/connectivity.h"
#include "research/run_fixture.h"
#include "research/test_server.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <chrono>
#include <thread>

using namespace velmora;
using velmora::test::TestServer;
using velmora::test::WindowFixture;

namespace {

const QColor kBrandBlue(0, 102, 179);

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

void saveShot(const QImage &shot, const QString &name)
{
    const QString folder = QStringLiteral(VELMORA_BINARY_DIR "/screens");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    if (shot.save(path))
        qInfo("screen saved to %s", qPrintable(path));
}

bool near(QRgb pixel, const QColor &colour, int tolerance = 12)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance &&
           qAbs(qGreen(pixel) - colour.green()) <= tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// A page with a few sentences that name the page.
std::string page(int n)
{
    const std::string name = "Garden " + std::to_string(n);
    return "<html><head><meta name=\"keywords\" content=\"green tea, leaf drying\"></head><body><p>Green tea "
           "from the " +
           name + " estate is picked by hand in the early morning hours. Workers at the " + name +
           " estate dry the tea leaves slowly so that the flavour stays fresh.</p></body></html>";
}

// A window manager on the test's X server, for as long as the object lives.
class WindowManager
{
public:
    ~WindowManager() { stop(); }
    bool start(QString *whyNot)
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            *whyNot = QStringLiteral("openbox is not installed: no window manager to maximise the window");
            return false;
        }
        m_process.start(openbox, {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(5000)) {
            *whyNot = QStringLiteral("openbox did not start");
            return false;
        }
        // Running once it names itself on the root window.
        for (int i = 0; i < 100; ++i) {
            QProcess prop;
            prop.start(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            if (prop.waitForFinished(2000) && prop.readAllStandardOutput().contains("window id"))
                return true;
            QTest::qWait(100);
        }
        *whyNot = QStringLiteral("openbox did not take over the screen");
        return false;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

// Once a message box is up (and has been on screen a moment), saves a picture of the screen under
// `name`, notes the box's text and presses OK.
void shootNextBox(const QString &name, QString *text)
{
    auto *timer = new QTimer;
    auto *seen = new int(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, name, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || ++*seen < 4)
            return;
        *text = box->text();
        saveShot(grabScreen(), name);
        timer->stop();
        timer->deleteLater();
        delete seen;
        box->button(QMessageBox::Ok)->click();
    });
    timer->start(100);
}

} // namespace

class TestWindowOnScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void progressBarFillsDuringASlowRun();
    void maximisedWindowFillsTheScreen_data();
    void maximisedWindowFillsTheScreen();
    void focusRingOnResearchStandsOut();
    void wholeRunAsTheWriterSeesIt();
};

void TestWindowOnScreen::initTestCase()
{
    velmora::test::usePrivateHome();
    setInternetConnectedOverride(true);
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "these tests read a real X server's screen");
}

void TestWindowOnScreen::cleanupTestCase()
{
    setInternetConnectedOverride(std::nullopt);
}

void TestWindowOnScreen::progressBarFillsDuringASlowRun()
{
    // A search answer of 40 pages, each answered after 200 ms, fetched one at a time: the page
    // loop lasts about 8 s and the bar, one step per 300 ms tick, is partly filled half-way.
    constexpr int kPages = 40;
    TestServer pages;
    pages.http().Get(R"(/page/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        res.set_content(page(std::stoi(req.matches[1].str())), "text/html; charset=utf-8");
    });
    QVERIFY(pages.start());
    QStringList urls;
    for (int i = 0; i < kPages; ++i)
        urls << pages.url(QStringLiteral("/page/%1").arg(i));
    TestServer server;
    server.serveSearchServices(TestServer::primaryAnswer(urls), TestServer::fallbackAnswer(urls));
    QVERIFY(server.start());

    WindowFixture f;
    f.window->researchRun().setServices(server.services());
    f.window->researchRun().setJobs(1);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QTest::qWait(300);
    saveShot(grabScreen(), QStringLiteral("normal.png"));

    auto *bar = f.control<QProgressBar>("ProgressBar1");
    QTest::keyClicks(f.control("txtSearchKeyword"), QStringLiteral("green tea"));
    QTest::mouseClick(f.control("imgResearch"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->value() >= 12, 30000);
    QVERIFY2(f.window->researchRun().isRunning(), "the page loop ended before the bar was half-way");
    QTest::qWait(100); // let the last step reach the screen
    const int value = bar->value();
    const QImage shot = grabScreen();
    saveShot(shot, QStringLiteral("running.png"));

    // Every row of the bar is blue up to its value and white beyond.
    const QRect onScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const int filled = onScreen.width() * qMin(value, bar->value()) / 100;
    QVERIFY(value < 90);
    QStringList wrongRows;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
        const QRgb inside = shot.pixel(onScreen.left() + filled / 2, y);
        const QRgb beyond = shot.pixel(onScreen.right() - 2, y);
        if (!near(inside, kBrandBlue) || !near(beyond, Qt::white))
            wrongRows << QStringLiteral("row %1: %2 / %3")
                             .arg(y - onScreen.top())
                             .arg(QColor(inside).name(), QColor(beyond).name());
    }
    QVERIFY2(wrongRows.isEmpty(), qPrintable(wrongRows.join(QLatin1String("; "))));

    // The run completes; its notice shows at the bottom right of the screen.
    SearchCompleteNotice *notice = f.window->completionNotice();
    QTRY_VERIFY_WITH_TIMEOUT(notice && notice->phase() == SearchCompleteNotice::Phase::Pausing, 60000);
    QTest::qWait(200);
    const QImage noticeShot = grabScreen();
    saveShot(noticeShot, QStringLiteral("notice.png"));
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    const QRect noticeRect = notice->frameGeometry();
    QCOMPARE(noticeRect.right(), area.right());
    QVERIFY(noticeRect.bottom() < area.bottom() && noticeRect.bottom() > area.bottom() - 20);
    int light = 0;
    for (int y = noticeRect.top(); y <= noticeRect.bottom(); y += 2)
        for (int x = noticeRect.left(); x <= noticeRect.right(); x += 2)
            light += qGray(noticeShot.pixel(x, y)) > 200 ? 1 : 0;
    QVERIFY2(light * 4 > (noticeRect.width() / 2) * (noticeRect.height() / 2) * 3,
             "the notice is not on the screen");
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->researchRun().isRunning(), 30000);
}

void TestWindowOnScreen::maximisedWindowFillsTheScreen_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
}

void TestWindowOnScreen::maximisedWindowFillsTheScreen()
{
    QFETCH(bool, windowManager);
    WindowManager manager;
    QString whyNot;
    if (windowManager && !manager.start(&whyNot))
        QSKIP(qPrintable(whyNot));

    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QTest::qWait(300);
    const QRect normal = f.window->geometry();
    const QRect area = f.window->screen()->availableGeometry();
    QCOMPARE(area.size(), QSize(1920, 1080));

    QTest::mouseClick(f.control("imgMinMaxButton"), Qt::LeftButton);
    QVERIFY(f.window->layoutMaximized());
    QTRY_COMPARE(f.window->geometry(), area);
    QTest::qWait(500);
    QCOMPARE(f.window->geometry(), area);
    const QImage shot = grabScreen();
    saveShot(shot, windowManager ? QStringLiteral("maximised-openbox.png") : QStringLiteral("maximised.png"));

    // The title bar spans the screen with the caption buttons at its right end; the background of
    // the work area reaches down to the bottom.
    const QRect cross(f.control("imgCrossButton")->mapToGlobal(QPoint(0, 0)),
                      f.control("imgCrossButton")->size());
    QVERIFY(cross.right() > area.right() - 20);
    for (int x : {area.left() + 400, area.center().x(), area.right() - 60, area.right() - 2})
        QVERIFY2(near(shot.pixel(x, area.top() + 5), kBrandBlue),
                 qPrintable(QStringLiteral("title bar at x %1").arg(x)));
    const QRect preview(f.control("rtbTextPreview")->mapToGlobal(QPoint(0, 0)),
                        f.control("rtbTextPreview")->size());
    QVERIFY(preview.right() > area.right() - 80);
    QVERIFY(preview.bottom() > area.bottom() - 200);

    // Back to the normal window, where it was.
    QTest::mouseClick(f.control("imgMinMaxButton"), Qt::LeftButton);
    QVERIFY(!f.window->layoutMaximized());
    QTRY_COMPARE(f.window->geometry(), normal);
}

void TestWindowOnScreen::focusRingOnResearchStandsOut()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->activateWindow();
    auto *research = f.control<ImageButton>("imgResearch");
    const QRect onScreen(research->mapToGlobal(QPoint(0, 0)), research->size());
    f.control("txtSearchKeyword")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!research->hasFocus());
    QTest::qWait(200);
    const QImage unfocused = grabScreen().copy(onScreen);
    research->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(research->hasFocus());
    QTest::qWait(200);
    const QImage shot = grabScreen();
    saveShot(shot.copy(onScreen.adjusted(-20, -10, 20, 10))
                 .scaled(onScreen.width() * 4 + 160, onScreen.height() * 4 + 80),
             QStringLiteral("focus-research.png"));
    const QImage focused = shot.copy(onScreen);

    // Pixel by pixel, the ring against the button as it was without the focus.
    const QList<QPoint> band = ImageButton::focusRingPixels(onScreen.size());
    const int pixels = int(band.size());
    int clear = 0;
    double lowest = 21;
    for (const QPoint &p : band) {
        const double ratio = ImageButton::contrastRatio(focused.pixelColor(p), unfocused.pixelColor(p));
        lowest = qMin(lowest, ratio);
        if (ratio >= 3.0)
            ++clear;
    }
    const QRect ring = ImageButton::focusRingRect(onScreen.size());
    qInfo("focus ring of Research: %d of %d pixels at 3:1 or more, lowest %.2f; ring %s on %s", clear, pixels,
          lowest, qPrintable(focused.pixelColor(ring.left() + 10, ring.top()).name()),
          qPrintable(unfocused.pixelColor(ring.left() + 10, ring.top()).name()));
    QVERIFY2(clear >= pixels * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(clear).arg(pixels)));
    // Nothing else of the button changed.
    QCOMPARE(focused.pixelColor(onScreen.width() / 2, onScreen.height() / 2),
             unfocused.pixelColor(onScreen.width() / 2, onScreen.height() / 2));
}

void TestWindowOnScreen::wholeRunAsTheWriterSeesIt()
{
    // A writer's session on a 1920x1080 desktop with a window manager: a search that waits, pages
    // that come in, Esc, a ticked sentence read whole, a search that fails, Esc while the search
    // waits, and the large layout. Each moment is saved under <build>/screens/run-*.png.
    WindowManager manager;
    QString whyNot;
    if (!manager.start(&whyNot))
        QSKIP(qPrintable(whyNot));
    velmora::test::FakeGateway web;
    web.setPrimary(velmora::test::FakeGateway::urls(
        {"/page/Amber", "/page/Birch", "/trickle/Cedar", "/page/Daisy", "/page/Ember"}));
    web.primaryDelayMs = 2500;

    WindowFixture f;
    f.window->researchRun().setServices(web.services());
    f.window->researchRun().setJobs(1);
    f.window->show();
    // A window manager that has just started may take its time under load; where it never maps
    // the window, the pictures of this run cannot be taken, which is no fault of the window's.
    if (!QTest::qWaitForWindowExposed(f.window.get(), 30000))
        QSKIP("the window manager did not show the window within 30 s: no pictures of the run");
    f.window->activateWindow();
    QTest::qWait(300);
    QTest::keyClicks(f.control("txtSearchKeyword"), QStringLiteral("green tea"));
    auto *bar = f.control<QProgressBar>("ProgressBar1");
    auto *status = f.control<QLabel>("lblProgressBar");
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);

    // The search request waits: the bar is busy.
    QTest::keyClick(f.control("txtSearchKeyword"), Qt::Key_Return);
    QTRY_COMPARE(web.primaryHits.load(), 1);
    QTest::qWait(1000);
    QCOMPARE(bar->maximum(), 0);
    saveShot(grabScreen(), QStringLiteral("run-1-searching.png"));

    // Two pages in, the third trickling: Esc stops the run.
    QTRY_VERIFY_WITH_TIMEOUT(web.trickleHits > 0, 20000);
    QTest::qWait(700);
    saveShot(grabScreen(), QStringLiteral("run-2-downloading.png"));
    f.window->activateWindow();
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(finished.wait(20000));
    QTRY_VERIFY(f.window->completionNotice()->phase() == SearchCompleteNotice::Phase::Pausing);
    QTest::qWait(200);
    saveShot(grabScreen(), QStringLiteral("run-3-stopped.png"));
    QCOMPARE(f.window->completionNotice()->text(), QStringLiteral("Search Stopped!..."));
    QCOMPARE(status->text(), QStringLiteral("Stopped: 3 of 5 pages not fetched"));
    QVERIFY(f.ws.sentences.count() > 0);

    // A sentence ticked with Space keeps its tick colour as the current row; its tool tip is whole.
    auto *list = f.control<QListView>("lstSentence");
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(f.ws.sentences.isTicked(f.ws.sentences.currentRow()));
    const QRect row = list->visualRect(list->model()->index(f.ws.sentences.currentRow(), 0));
    QHelpEvent help(QEvent::ToolTip, row.center(), list->viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(list->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QTest::qWait(400);
    saveShot(grabScreen(), QStringLiteral("run-4-ticked-row-and-tooltip.png"));
    QToolTip::hideText();

    // A search whose service cannot be reached: the reason on the box's second line.
    int closedPort = 0;
    {
        TestServer closed;
        QVERIFY(closed.start());
        closedPort = closed.port();
    }
    gateway::SearchChoice searx;
    searx.backend = QStringLiteral("searxng");
    searx.searxngUrl = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
    f.window->setBuiltinGateway(std::make_shared<gateway::BuiltinGateway>(searx), searx);
    f.prompts.queueAnswer(UserPrompts::Answer::No); // the save question
    f.prompts.setUnattended(false);
    QString failure;
    shootNextBox(QStringLiteral("run-5-failure-box.png"), &failure);
    f.window->completionNotice()->hide();
    QTest::mouseClick(f.control("imgResearch"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!failure.isEmpty(), 30000);
    QVERIFY2(failure.startsWith(QStringLiteral("Zero Result Found...\nNo network: ")), qPrintable(failure));
    QTRY_VERIFY(!f.window->researchRun().isRunning());
    f.prompts.setUnattended(true);
    f.window->setBuiltinGateway(nullptr, searx);

    // Esc while the search request waits: no zero-result box, the status line says why.
    f.window->researchRun().setServices(web.services());
    f.prompts.clearAsked();
    QTRY_VERIFY_WITH_TIMEOUT(f.window->completionNotice()->phase() == SearchCompleteNotice::Phase::Closed,
                             20000);
    const int hits = web.primaryHits;
    f.prompts.queueAnswer(UserPrompts::Answer::No); // the save question
    QTest::mouseClick(f.control("imgResearch"), Qt::LeftButton);
    QTRY_VERIFY(web.primaryHits > hits);
    f.window->activateWindow();
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->researchRun().isRunning(), 20000);
    QTRY_VERIFY(f.window->completionNotice()->phase() == SearchCompleteNotice::Phase::Pausing);
    QTest::qWait(200);
    saveShot(grabScreen(), QStringLiteral("run-6-stopped-while-searching.png"));
    QCOMPARE(status->text(), QStringLiteral("Stopped: no page was fetched"));
    QCOMPARE(f.askedTexts().size(), 1); // the save question, and nothing after it

    // The large layout after a completed run: the notice rests above the publishing buttons.
    QTest::mouseClick(f.control("imgMinMaxButton"), Qt::LeftButton);
    QTRY_COMPARE(f.window->geometry(), f.window->screen()->availableGeometry());
    QTest::qWait(300);
    f.window->completionNotice()->hide();
    QTRY_VERIFY_WITH_TIMEOUT(f.window->completionNotice()->phase() == SearchCompleteNotice::Phase::Closed,
                             20000);
    web.primaryDelayMs = 0;
    web.released = true;
    web.setPrimary(velmora::test::FakeGateway::urls({"/page/Fern", "/page/Grove"}));
    f.prompts.queueAnswer(UserPrompts::Answer::No);
    QTest::mouseClick(f.control("imgResearch"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.window->completionNotice()->phase() == SearchCompleteNotice::Phase::Pausing,
                             30000);
    QTest::qWait(300);
    saveShot(grabScreen(), QStringLiteral("run-7-maximised-notice.png"));
    QCOMPARE(f.window->completionNotice()->text(), QStringLiteral("Search Completed!..."));
    const QRect notice = f.window->completionNotice()->frameGeometry();
    for (const char *name :
         {"imgPublishToWord", "imgPublishToNotepad", "imgPublishToWordpad", "imgCopyToClipBoard"}) {
        QWidget *button = f.control(QString::fromLatin1(name));
        QVERIFY2(!notice.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())), name);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->researchRun().isRunning(), 30000);
}

int main(int argc, char **argv)
{
    if (!velmora::test::onXServer()) {
        QCoreApplication app(argc, argv);
        QString whyNot;
        const int code =
            velmora::test::runOnXServer(QStringLiteral("1920x1080x24"), app.arguments().mid(1), &whyNot);
        if (code < 0) {
            qInfo("SKIP: %s", qPrintable(whyNot));
            return 0;
        }
        return code;
    }
    QApplication app(argc, argv);
    TestWindowOnScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_on_screen.moc"
