// The completion notice: slides up from below the screen's bottom-right corner, pauses, slides
// down and closes; a click sends it down at once; a second notice while one is open does nothing.

#include "search_complete_notice.h"
#include "twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace velmora;

class TestSearchCompleteNotice : public QObject
{
    Q_OBJECT
private slots:
    void slidesUpPausesAndCloses();
    void clickSlidesDownAtOnce_data();
    void clickSlidesDownAtOnce();
    void secondNoticeWhileOpenDoesNothing();
};

void TestSearchCompleteNotice::slidesUpPausesAndCloses()
{
    SearchCompleteNotice notice;
    notice.setIntervals(1, 300);
    QCOMPARE(notice.size(), QSize(twips(4320), twips(1470)));
    QCOMPARE(notice.windowTitle(), QStringLiteral("Search Complete"));
    QCOMPARE(notice.findChild<QLabel *>(QStringLiteral("lblText"))->text(),
             QStringLiteral("Search Completed!..."));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    notice.showNotice();
    QCOMPARE(notice.hiddenTop(), screen.bottom() + 1);
    QCOMPARE(notice.x(), screen.right() + 1 - notice.width());
    QCOMPARE(notice.y(), notice.hiddenTop());

    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Pausing);
    // 50 steps of 2 pixels: the top stops 100 pixels above HiddenTop, just above the window height.
    QCOMPARE(notice.y(), notice.hiddenTop() - 100);
    QVERIFY(notice.isVisible());

    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Closed);
    QVERIFY(notice.y() >= notice.hiddenTop());
    QVERIFY(!notice.isVisible());
}

void TestSearchCompleteNotice::clickSlidesDownAtOnce_data()
{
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
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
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
    notice.showNotice();
    QCOMPARE(notice.phase(), SearchCompleteNotice::Phase::Pausing);
    QCOMPARE(notice.pos(), at);

    // Closed again, it opens afresh.
    QTest::mouseClick(&notice, Qt::LeftButton);
    QTRY_COMPARE(notice.phase(), SearchCompleteNotice::Phase::Closed);
    notice.showNotice();
    QCOMPARE(notice.phase(), SearchCompleteNotice::Phase::SlidingUp);
    QCOMPARE(notice.y(), notice.hiddenTop());
}

QTEST_MAIN(TestSearchCompleteNotice)
#include "tst_search_complete_notice.moc"
