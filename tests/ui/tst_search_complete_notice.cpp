// The completion notice: slides up from below the screen's bottom-right corner, pauses, slides
// down and closes; a click sends it down at once; a second notice while one is open does nothing.

#include "search_complete_notice.h"
#include "twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace velmora;

// Covers the notice's moves through its phases, the click that closes it, a repeated show, and
// where it stops above given button rectangles.
class TestSearchCompleteNotice : public QObject
{
    Q_OBJECT
private slots:
    void slidesUpPausesAndCloses();
    void clickSlidesDownAtOnce_data();
    void clickSlidesDownAtOnce();
    void secondNoticeWhileOpenDoesNothing();
    void restsAboveTheButtons_data();
    void restsAboveTheButtons();
};

void TestSearchCompleteNotice::slidesUpPausesAndCloses()
{
    SearchCompleteNotice notice;
    // The second interval is the pause: 300 ms lets the notice pass Pausing and reach Closed
    // within QTRY's default wait, where the other slots use 60000 to keep it pausing until
    // clicked.
    notice.setIntervals(1, 300);
    QCOMPARE(notice.size(), QSize(twips(4320), twips(1470)));
    QCOMPARE(notice.windowTitle(), QStringLiteral("Search Complete"));
    QCOMPARE(notice.findChild<QLabel *>(QStringLiteral("lblText"))->text(),
             QStringLiteral("Search Completed!..."));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    notice.showNotice();
    // The hidden top is one pixel below the screen's last row, so the notice starts fully off
    // screen, its right edge on the screen's right edge.
    QCOMPARE(notice.hiddenTop(), screen.bottom() + 1);
    QCOMPARE(notice.x(), screen.right() + 1 - notice.width());
    QCOMPARE(notice.y(), notice.hiddenTop());

    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Pausing);
    // 50 steps of 2 pixels: the top stops 100 pixels above HiddenTop, just above the window height.
    QCOMPARE(notice.y(), notice.hiddenTop() - 100);
    QVERIFY(notice.isVisible());

    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Closed);
    // Once closed it is back at or below the hidden top and no longer visible.
    QVERIFY(notice.y() >= notice.hiddenTop());
    QVERIFY(!notice.isVisible());
}

void TestSearchCompleteNotice::clickSlidesDownAtOnce_data()
{
    // A click on the window itself and one on its text label must both close it.
    QTest::addColumn<bool>("onLabel");
    QTest::newRow("window") << false;
    QTest::newRow("label") << true;
}

void TestSearchCompleteNotice::clickSlidesDownAtOnce()
{
    QFETCH(bool, onLabel);
    SearchCompleteNotice notice;
    notice.setIntervals(1, 60000);
    notice.showNotice();
    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Pausing);
    QWidget *target = onLabel ? static_cast<QWidget *>(notice.findChild<QLabel *>(QStringLiteral("lblText")))
                              : static_cast<QWidget *>(&notice);
    // QPoint(2, 2) lies inside the notice and the label alike, near their top-left corners.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
    // The click changes the phase at once, before any timer runs, so a plain QCOMPARE suffices.
    QCOMPARE(notice.phase(), SearchCompleteNotice::Phase::SlidingDown);
    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Closed);
}

void TestSearchCompleteNotice::secondNoticeWhileOpenDoesNothing()
{
    SearchCompleteNotice notice;
    notice.setIntervals(1, 60000);
    notice.showNotice();
    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Pausing);
    const QPoint at = notice.pos();
    // A second show while pausing neither restarts the slide nor moves the notice.
    notice.showNotice();
    QCOMPARE(notice.phase(), SearchCompleteNotice::Phase::Pausing);
    QCOMPARE(notice.pos(), at);

    // Closed again, it opens afresh.
    QTest::mouseClick(&notice, Qt::LeftButton);
    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Closed);
    notice.showNotice();
    // Shown again after closing, it starts over at the hidden top, sliding up.
    QCOMPARE(notice.phase(), SearchCompleteNotice::Phase::SlidingUp);
    QCOMPARE(notice.y(), notice.hiddenTop());
}

void TestSearchCompleteNotice::restsAboveTheButtons_data()
{
    // A 1280x1024 screen, a 288x98 notice sliding in steps of 4: without buttons in its way it rests
    // at 1024 - 100 = 924, its right edge on the screen's.
    QTest::addColumn<QList<QRect>>("buttons");
    // Worked numbers: the notice spans x 992..1279 (1280 - 288). A button at x 900, 90 wide, ends
    // at 989 and is not in the way; one at x 1180 with top 960 is, giving 960 - 98 - 4 = 858. In
    // the "lifted" row, 858..955 then meets the button spanning 820..859, so the notice goes up
    // again to 820 - 98 - 4 = 718.
    QTest::addColumn<int>("top");
    QTest::newRow("nothing in the way") << QList<QRect>{} << 924;
    QTest::newRow("a button elsewhere") << QList<QRect>{QRect(100, 950, 80, 70)} << 924;
    QTest::newRow("a button beside it, left of its edge") << QList<QRect>{QRect(900, 950, 90, 70)} << 924;
    QTest::newRow("the Clipboard button under it") << QList<QRect>{QRect(1180, 960, 88, 80)} << 960 - 98 - 4;
    QTest::newRow("a row of publishing buttons")
        << QList<QRect>{QRect(1000, 940, 88, 80), QRect(1090, 940, 88, 80), QRect(1180, 940, 88, 80)}
        << 940 - 98 - 4;
    QTest::newRow("lifted into a button above it")
        << QList<QRect>{QRect(1180, 960, 88, 60), QRect(1100, 820, 88, 40)} << 820 - 98 - 4;
    // A button over the full screen height would push the top below 0; the result stops at 0.
    QTest::newRow("never above the screen") << QList<QRect>{QRect(990, 0, 290, 1024)} << 0;
}

void TestSearchCompleteNotice::restsAboveTheButtons()
{
    QFETCH(QList<QRect>, buttons);
    QFETCH(int, top);
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(288, 98);
    // restingTop is static: screen, notice size, step and buttons in, top out.
    const int resting = SearchCompleteNotice::restingTop(screen, size, 4, buttons);
    QCOMPARE(resting, top);
    const QRect notice(screen.right() + 1 - size.width(), resting, size.width(), size.height());
    // No overlap check at 0, where the top is held at the screen's edge whatever is under it.
    if (resting > 0) {
        for (const QRect &button : buttons)
            QVERIFY2(!notice.intersects(button),
                     qPrintable(QStringLiteral("%1,%2").arg(button.x()).arg(button.y())));
    }

    // The notice slides there and stops, saying what it was given.
    SearchCompleteNotice live;
    live.setIntervals(1, 60000);
    const QRect real = QGuiApplication::primaryScreen()->geometry();
    // A 60x60 rectangle at the real screen's right edge whose bottom ends 20 pixels above the
    // screen's bottom.
    const QRect clipboard(real.right() + 1 - 60, real.bottom() + 1 - 80, 60, 60);
    // The text and the buttons to avoid are given with the show.
    live.showNotice(QStringLiteral("Search Stopped!..."), {clipboard});
    QCOMPARE(live.text(), QStringLiteral("Search Stopped!..."));
    QTRY_COMPARE(live.phase(), SearchCompleteNotice::Phase::Pausing);
    // The restingTop() member gives the top computed for this show; the checks below make sure
    // that top clears the clipboard rectangle.
    QCOMPARE(live.y(), live.restingTop());
    QVERIFY(!live.geometry().intersects(clipboard));
    QVERIFY(live.geometry().bottom() < clipboard.top());
}

QTEST_MAIN(TestSearchCompleteNotice)
#include "tst_search_complete_notice.moc"
