// The window's frame and skin: the maximised layout on screens larger than 1024x768, moving the
// window by its title bar, the title bar's look while locked, the progress display's rows, the
// option menus' marks and the completion notice's slide.

#include "image_button.h"
#include "search_complete_notice.h"
#include "twips.h"
#include "ui_fixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QTest>

using namespace velmora;
using velmora::test::WindowFixture;

namespace {

// Records how the style is asked to draw menu items.
class MenuItemRecorder : public QProxyStyle
{
public:
    QHash<QString, QStyleOptionMenuItem::CheckType> checkTypes;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuItem) {
            const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            if (item && !item->text.isEmpty())
                const_cast<MenuItemRecorder *>(this)->checkTypes.insert(item->text, item->checkType);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// Moves the normal window onto `screen` and switches to the maximised layout there.
bool maximiseOn(WindowFixture &f, QScreen *screen)
{
    if (!screen || f.window->isMaximized())
        return false;
    f.window->move(screen->geometry().topLeft() + QPoint(20, 30));
    if (!QTest::qWaitFor([&] { return f.window->screen() == screen; }))
        return false;
    f.window->ToggleWindowLayout();
    return QTest::qWaitFor(
        [&] { return f.window->isMaximized() && f.window->geometry() == screen->availableGeometry(); });
}

// The controls of the work area, each a rectangle in the window.
QRect at(const WindowFixture &f, const char *name)
{
    QWidget *w = f.control(QString::fromLatin1(name));
    return w ? w->geometry() : QRect();
}

} // namespace

class TestWindowFrame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { velmora::test::usePrivateHome(); }

    void maximisedLayoutGrowsWithTheScreen_data();
    void maximisedLayoutGrowsWithTheScreen();
    void normalLayoutComesBackWhole();
    void subtopicListStaysInsideItsFrame();
    void titleBarMovesOnlyAfterTheDragDistance_data();
    void titleBarMovesOnlyAfterTheDragDistance();
    void titleBarKeepsItsLookWhileLocked();
    void progressTextLeavesTheBarUncovered();
    void optionMenusShowRadioMarks();
    void noticeSlidesVisibly();
};

void TestWindowFrame::maximisedLayoutGrowsWithTheScreen_data()
{
    QTest::addColumn<QString>("screenName");
    for (const char *name : {"1024x768", "1280x900", "1920x1080", "2560x1440"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWindowFrame::maximisedLayoutGrowsWithTheScreen()
{
    QFETCH(QString, screenName);
    QScreen *screen = screenNamed(screenName);
    QVERIFY2(screen, "the offscreen platform was not given the screens of this test");
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    // The layout on the 1024x768 screen its positions are made for...
    QVERIFY(maximiseOn(f, screenNamed(QStringLiteral("1024x768"))));
    QCOMPARE(f.window->size(), QSize(1024, 768));
    QCOMPARE(at(f, "imgCrossButton").left(), twips(15090));
    QMap<QString, QRect> base;
    for (QWidget *child : f.window->findChildren<QWidget *>())
        base.insert(child->objectName(), child->geometry());
    auto was = [&](const char *name) { return base.value(QString::fromLatin1(name)); };
    f.window->ToggleWindowLayout();

    // ... and on this one: the window fills it.
    QVERIFY(maximiseOn(f, screen));
    QCOMPARE(f.window->geometry(), screen->availableGeometry());
    const int w = f.window->width();
    const int h = f.window->height();
    const int dx = w - 1024;

    // Title bar and menu bar span the window; caption buttons, web links and the progress display
    // keep their distance from its right edge.
    QCOMPARE(at(f, "imgTitleBar").left(), 1);
    QCOMPARE(at(f, "imgTitleBar").right(), was("imgTitleBar").right() + dx);
    QVERIFY(at(f, "imgTitleBar").right() >= w - 2);
    QCOMPARE(at(f, "imgMenuBar").left(), was("imgMenuBar").left());
    QCOMPARE(at(f, "imgMenuBar").right(), was("imgMenuBar").right() + dx);
    for (const char *name :
         {"imgMinimizeButton", "imgMinMaxButton", "imgCrossButton", "imgWWWWebsite", "imgOnlineSupport",
          "lblProgressBarStatus", "shapeProgressBar", "ProgressBar1", "lblProgressBar"})
        QCOMPARE(at(f, name), was(name).translated(dx, 0));
    for (const char *name : {"imgMinimizeButton", "imgMinMaxButton", "imgCrossButton"})
        QVERIFY2(at(f, "imgTitleBar").contains(at(f, name)), name);
    QVERIFY(at(f, "imgCrossButton").right() >= w - 20);
    // Logo, menu buttons and the keyword row stay where they are.
    for (const char *name :
         {"imgSWLogo", "imgNewProject", "imgSentencesPerSearch", "txtSearchKeyword", "imgResearch"})
        QCOMPARE(at(f, name), was(name));
    const QRect grownBefore[] = {was("lvSubTopicKeyword"), was("lstSentence"), was("rtbCompleteSentence"),
                                 was("rtbTextPreview")};

    // Lists, sentence box and preview grow; nothing leaves the background or the window.
    const QRect grown[] = {at(f, "lvSubTopicKeyword"), at(f, "lstSentence"), at(f, "rtbCompleteSentence"),
                           at(f, "rtbTextPreview")};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(grown[i].width() >= grownBefore[i].width());
        QVERIFY(grown[i].height() >= grownBefore[i].height());
    }
    if (w > 1024) {
        for (int i = 0; i < 4; ++i)
            QVERIFY2(grown[i].width() > grownBefore[i].width(), qPrintable(QString::number(i)));
    }
    if (h > 768) {
        QVERIFY(grown[0].height() > grownBefore[0].height());
        QVERIFY(grown[1].height() > grownBefore[1].height());
        QVERIFY(grown[3].height() > grownBefore[3].height());
    }
    QCOMPARE(at(f, "ImgBackGround").right(), was("ImgBackGround").right() + dx);
    QCOMPARE(at(f, "ImgBackGround").bottom(), was("ImgBackGround").bottom() + h - 768);
    const QRect background = at(f, "ImgBackGround");
    QVERIFY(background.right() < w && background.bottom() < h);
    QVERIFY(at(f, "imgCopyToClipBoard").right() < at(f, "imgTitleBar").right());
    const char *inside[] = {
        "imgTopicsForArticle", "shapelvSubTopicKeyword", "imgSentencesOnTopic",  "lstSentence",
        "imgFullSentence",     "shapeFullSentence",      "imgtransferSelected",  "imgViewText",
        "shapeSStab",          "lblAddACustomTopic",     "txtAddCustomSubTopic", "imgAddCustomSubTopic",
        "lblSourceUrl",        "imgPublishToWord",       "imgPublishToNotepad",  "imgPublishToWordpad",
        "imgCopyToClipBoard"};
    for (const char *name : inside)
        QVERIFY2(background.contains(at(f, name)), name);

    // Left to right the columns keep their order and their gaps: subtopics, sentences, the
    // transfer arrow, the preview; the controls beside them stay beside them.
    const QRect subtopicFrame = at(f, "shapelvSubTopicKeyword");
    const QRect sentences = at(f, "lstSentence");
    const QRect arrow = at(f, "imgtransferSelected");
    const QRect arrowText = at(f, "lblMoveSelectedSentences");
    const QRect previewFrame = at(f, "shapeSStab");
    QCOMPARE(sentences.left() - subtopicFrame.right(), twips(3250) - (twips(495) + twips(2475) - 1));
    QCOMPARE(arrow.left() - sentences.right(), twips(8250) - (twips(3250) + twips(4640) - 1));
    QCOMPARE(previewFrame.left() - arrow.right(), twips(9120) - (twips(8250) + twips(465) - 1));
    QVERIFY(arrowText.left() > sentences.right() && arrowText.right() < previewFrame.left());
    QCOMPARE(at(f, "imgAddCustomSubTopic").left() - at(f, "txtAddCustomSubTopic").right(),
             twips(2560) - (twips(480) + twips(2000) - 1));
    QVERIFY(at(f, "imgAddCustomSubTopic").right() <= subtopicFrame.right());

    // Headings as wide as what they head; full-sentence box under the sentence list.
    QCOMPARE(at(f, "imgTopicsForArticle").width() - subtopicFrame.width(), twips(2505) - twips(2475));
    QCOMPARE(at(f, "imgSentencesOnTopic").width() - sentences.width(), twips(4665) - twips(4640));
    QCOMPARE(at(f, "imgViewText").width(), previewFrame.width());
    QCOMPARE(at(f, "imgFullSentence").width(), at(f, "imgSentencesOnTopic").width());
    QVERIFY(at(f, "imgFullSentence").top() > sentences.bottom());
    QVERIFY(at(f, "shapeFullSentence").contains(at(f, "rtbCompleteSentence")));
    QVERIFY(previewFrame.contains(at(f, "rtbTextPreview")));

    // Under the preview: the publishing buttons, in a row along it; the custom-topic row and the
    // source address below the lists.
    QRect previous;
    for (const char *name :
         {"imgPublishToWord", "imgPublishToNotepad", "imgPublishToWordpad", "imgCopyToClipBoard"}) {
        const QRect button = at(f, name);
        QVERIFY2(button.top() > previewFrame.bottom(), name);
        QVERIFY2(button.left() >= previewFrame.left() && button.left() < previewFrame.right(), name);
        if (previous.isValid())
            QVERIFY2(button.left() > previous.right(), name);
        previous = button;
    }
    QCOMPARE(at(f, "imgCopyToClipBoard").right() - previewFrame.right(),
             was("imgCopyToClipBoard").right() - was("shapeSStab").right());
    QVERIFY(at(f, "lblAddACustomTopic").top() > subtopicFrame.bottom());
    QVERIFY(at(f, "lblSourceUrl").top() > at(f, "shapeFullSentence").bottom());
}

void TestWindowFrame::normalLayoutComesBackWhole()
{
    // After a maximised layout on a large screen, the normal layout is the one a switch on a
    // 1024x768 screen gives back: every control at the same place and size.
    auto geometries = [](const WindowFixture &f) {
        QMap<QString, QRect> out;
        for (QWidget *child : f.window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->objectName().isEmpty() && !child->isWindow())
                out.insert(child->objectName(), child->geometry());
        return out;
    };
    QMap<QString, QRect> expected;
    for (const char *screen : {"1024x768", "1920x1080"}) {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->move(screenNamed(QString::fromLatin1(screen))->geometry().topLeft() + QPoint(20, 30));
        QTRY_COMPARE(f.window->screen()->name(), QString::fromLatin1(screen));
        const QRect normal = f.window->geometry();
        QVERIFY(maximiseOn(f, screenNamed(QString::fromLatin1(screen))));
        f.window->ToggleWindowLayout();
        QVERIFY(!f.window->isMaximized());
        QCOMPARE(f.window->geometry(), normal);
        const QMap<QString, QRect> now = geometries(f);
        if (expected.isEmpty()) {
            expected = now;
            continue;
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(now.value(it.key()), it.value());
    }
}

void TestWindowFrame::subtopicListStaysInsideItsFrame()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto inside = [&] {
        const QRect frame = at(f, "shapelvSubTopicKeyword");
        const QRect list = at(f, "lvSubTopicKeyword");
        // The frame's one-pixel line shows on every side.
        return frame.adjusted(1, 1, -1, -1).contains(list);
    };
    QVERIFY(inside()); // start layout
    QVERIFY(maximiseOn(f, screenNamed(QStringLiteral("1024x768"))));
    QVERIFY(inside());
    f.window->ToggleWindowLayout();
    QVERIFY(inside());
    QVERIFY(maximiseOn(f, screenNamed(QStringLiteral("1920x1080"))));
    QVERIFY(inside());
}

void TestWindowFrame::titleBarMovesOnlyAfterTheDragDistance_data()
{
    const int d = QApplication::startDragDistance();
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<bool>("moves");
    QTest::newRow("tap") << QPoint(0, 0) << false;
    QTest::newRow("jitter") << QPoint(2, 1) << false;
    QTest::newRow("just short") << QPoint(d - 1, 0) << false;
    QTest::newRow("drag distance") << QPoint(0, d) << true;
    QTest::newRow("long drag") << QPoint(70, -25) << true;
}

void TestWindowFrame::titleBarMovesOnlyAfterTheDragDistance()
{
    QFETCH(QPoint, travel);
    QFETCH(bool, moves);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QWidget *titleBar = f.control("imgTitleBar");
    const QPoint before = f.window->pos();
    const QPoint press(200, 8);

    QTest::mousePress(titleBar, Qt::LeftButton, {}, press);
    QCOMPARE(f.window->pos(), before);
    // Pointer moves with the button held (QTest::mouseMove carries no button state).
    const QPoint to = press + travel;
    QMouseEvent drag(QEvent::MouseMove, to, titleBar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(titleBar, &drag);
    QTest::mouseRelease(titleBar, Qt::LeftButton, {}, to);
    // The window follows the pointer from the place of the press, or stays.
    QTRY_COMPARE(f.window->pos(), moves ? before + travel : before);

    // After the release, a pointer move without a button moves nothing.
    const QPoint settled = f.window->pos();
    QTest::mouseMove(titleBar, QPoint(400, 9));
    QCOMPARE(f.window->pos(), settled);
}

void TestWindowFrame::titleBarKeepsItsLookWhileLocked()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto *titleBar = f.control<ImageButton>("imgTitleBar");
    QVERIFY(!titleBar->picture().isEmpty());
    const QImage unlocked = titleBar->grab().toImage();

    f.window->LockAllControl(true);
    QVERIFY(!titleBar->isEnabled());
    QCOMPARE(titleBar->grab().toImage(), unlocked);
    // Caption buttons that stay enabled keep theirs too; the locked layout button fades.
    auto *minMax = f.control<ImageButton>("imgMinMaxButton");
    f.window->LockAllControl(false);
    const QImage minMaxUnlocked = minMax->grab().toImage();
    f.window->LockAllControl(true);
    QVERIFY(minMax->grab().toImage() != minMaxUnlocked);
}

void TestWindowFrame::progressTextLeavesTheBarUncovered()
{
    WindowFixture f;
    for (bool maximised : {false, true}) {
        if (maximised)
            f.window->ToggleWindowLayout();
        const QRect bar = at(f, "ProgressBar1");
        const QRect text = at(f, "lblProgressBar");
        QVERIFY2(!bar.intersects(text), maximised ? "maximised" : "normal");
        QCOMPARE(text.top(), bar.bottom() + 1);
        QVERIFY(at(f, "shapeProgressBar").adjusted(1, 1, -1, -1).contains(bar));
    }

    f.window->ToggleWindowLayout();
    QVERIFY(!f.window->isMaximized());

    // Each one-step change of the bar asks for a paint of the whole bar.
    auto *bar = f.control<QProgressBar>("ProgressBar1");
    bar->show();
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    bar->setValue(10);
    QCoreApplication::processEvents();
    struct PaintSpy : QObject
    {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } spy;
    bar->installEventFilter(&spy);
    bar->setValue(11);
    QTRY_VERIFY(!spy.painted.isEmpty());
    QCOMPARE(spy.painted.boundingRect(), bar->rect());
}

void TestWindowFrame::optionMenusShowRadioMarks()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    for (QMenu *menu : {f.window->languageMenu(), f.window->resultsMenu()}) {
        MenuItemRecorder recorder;
        recorder.setBaseStyle(nullptr);
        menu->setStyle(&recorder);
        menu->popup(QPoint(0, 0));
        QTRY_VERIFY(menu->isVisible());
        menu->grab();
        menu->hide();
        menu->setStyle(nullptr);
        int choices = 0;
        for (QAction *action : menu->actions()) {
            if (!action->isCheckable())
                continue;
            QVERIFY2(recorder.checkTypes.contains(action->text()), qPrintable(action->text()));
            // The choices of a group show radio marks; an option on its own a tick box.
            if (!action->actionGroup()) {
                QCOMPARE(recorder.checkTypes.value(action->text()), QStyleOptionMenuItem::NonExclusive);
                continue;
            }
            ++choices;
            QCOMPARE(recorder.checkTypes.value(action->text()), QStyleOptionMenuItem::Exclusive);
        }
        QVERIFY(choices >= 3);
    }

    // Choosing the checked entry again keeps it the one choice.
    QMenu *results = f.window->resultsMenu();
    QAction *maximum = nullptr;
    for (QAction *action : results->actions())
        if (action->text() == QStringLiteral(" Maximum"))
            maximum = action;
    QVERIFY(maximum && maximum->isChecked());
    maximum->trigger();
    QVERIFY(maximum->isChecked());
    int checked = 0;
    for (QAction *action : results->actions())
        checked += action->isChecked() && action->actionGroup() ? 1 : 0;
    QCOMPARE(checked, 1);
}

void TestWindowFrame::noticeSlidesVisibly()
{
    // With its own intervals the notice takes a visible time to slide up, in small even steps,
    // and stops where it always stopped.
    SearchCompleteNotice notice;
    QList<int> tops;
    QElapsedTimer clock;
    struct MoveSpy : QObject
    {
        QList<int> *tops;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Move)
                tops->append(static_cast<QMoveEvent *>(event)->pos().y());
            return false;
        }
    } spy;
    spy.tops = &tops;
    notice.installEventFilter(&spy);
    clock.start();
    notice.showNotice();
    const int hiddenTop = notice.hiddenTop();
    QTRY_COMPARE_WITH_TIMEOUT(notice.phase(), SearchCompleteNotice::Phase::Pausing, 10000);
    const qint64 slideMs = clock.elapsed();
    QCOMPARE(notice.y(), hiddenTop - 100);

    QVERIFY2(slideMs >= 300, qPrintable(QStringLiteral("the slide took %1 ms").arg(slideMs)));
    tops.removeAll(hiddenTop);
    QVERIFY2(tops.size() >= 15, qPrintable(QStringLiteral("%1 steps").arg(tops.size())));
    int previous = hiddenTop;
    for (int top : std::as_const(tops)) {
        QVERIFY(previous - top > 0 && previous - top <= 6);
        previous = top;
    }
    notice.hide();
}

int main(int argc, char **argv)
{
    // Screens of several sizes side by side, to maximise the window on.
    velmora::test::useOffscreenScreens(
        {QSize(1024, 768), QSize(1280, 900), QSize(1920, 1080), QSize(2560, 1440)});
    QApplication app(argc, argv);
    TestWindowFrame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_frame.moc"
