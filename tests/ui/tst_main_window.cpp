// The main window's geometry, layouts, hover pictures, locking, keyboard and closing.

#include "desktop_services.h"
#include "image_button.h"
#include "pictures.h"
#include "search_complete_notice.h"
#include "twips.h"
#include "ui_fixture.h"

#include "common/test_files.h"
#include "research/connectivity.h"
#include "shell/error_log.h"
#include "shell/service_settings.h"
#include "shell/text_rules_setting.h"
#include "store/settings.h"
#include "workspace/sentence_list.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace velmora;
using velmora::test::WindowFixture;

// Builds the main window through WindowFixture and checks it from outside: control geometry in
// twips for the normal and maximised layouts, texts, fonts and tool tips, the ImageButton hover
// pictures and which hover puts back which, locking during a run, keyboard use, option menus and
// how they are kept in services.ini and the settings file, progress ticks, and the ways the window
// closes. Most tests drive a fresh fixture with QTest mouse and key events, then read controls,
// f.ws and the prompts the fixture records in place of dialogs. Some tests first write
// services.ini, a settings document or a program on PATH, and put back the global state they
// changed before they leave. main installs an offscreen 1024x768 screen before QApplication
// exists, because the maximised positions depend on that size.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so every fixture below starts from the home it sets up.
    void initTestCase() { velmora::test::usePrivateHome(); }

    void startLayout_data();
    void startLayout();
    void textsFontsAndToolTips();
    void toggleLayout_data();
    void toggleLayout();
    void minMaxButtonPictures();
    void hoverRestoreTable();
    void publishPicturesFollowLayout();
    void missingPicturesLeaveButtonsUsable();
    void lockAllControl();
    void boxesTurnYellowWithFocus();
    void imageButtonsByKeyboard();
    void optionMenusAtTheirButtons();
    void originalTextRulesKeptInServicesIni();
    void startupOptionsFromSettings_data();
    void startupOptionsFromSettings();
    void publishWithSourcesKeptInServicesIni();
    void progressTicks();
    void closeButton();
    void sessionEndAsksNothing();
    void secondStartRestoresTheWindow();
    void runsThatEndEarlyOrFailUnlock_data();
    void runsThatEndEarlyOrFailUnlock();
    void startedProgramShowsABusyPointer();
};

void TestMainWindow::startLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsRect");
    // Each row gives a control's object name and its rect in twips as left, top, width, height;
    // startLayout converts the rect with twipsRect before comparing.
    auto row = [](const char *name, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h);
    };
    row("imgTitleBar", 15, 0, 14250, 280);
    row("imgTitleBarLogo", 45, 30, 300, 210);
    row("lblLabelTitleBar", 500, 15, 2055, 255);
    row("imgMinimizeButton", 13500, 30, 225, 225);
    row("imgMinMaxButton", 13755, 30, 225, 225);
    row("imgCrossButton", 14010, 30, 225, 225);
    row("imgSWLogo", 360, 480, 3495, 705);
    row("imgWWWWebsite", 11760, 645, 855, 495);
    row("imgOnlineSupport", 12840, 450, 1245, 720);
    row("imgMenuBar", 225, 1440, 13860, 630);
    row("imgNewProject", 240, 1450, 1680, 600);
    row("imgOpenProject", 1940, 1450, 1875, 600);
    row("imgSaveProject", 3840, 1450, 2025, 600);
    row("imgHelp", 5890, 1450, 1335, 600);
    row("imgSelectLanguages", 7280, 1450, 2400, 600);
    row("imgSentencesPerSearch", 9720, 1455, 3435, 600);
    row("lblEnterKeyword", 240, 2280, 1695, 255);
    row("txtSearchKeyword", 2050, 2280, 2760, 260);
    row("imgResearch", 4920, 2205, 1470, 345);
    row("imgStop", 6480, 2205, 1470, 345);
    row("lblProgressBarStatus", 11400, 2100, 2175, 195);
    row("shapeProgressBar", 11380, 2340, 2565, 285);
    row("ProgressBar1", 11400, 2350, 2535, 255);
    row("lblProgressBar", 11400, 2610, 2535, 255); // right under the bar, not over its last row
    row("ImgBackGround", 240, 2880, 13800, 6585);
    row("imgTopicsForArticle", 480, 3240, 2505, 450);
    row("shapelvSubTopicKeyword", 495, 3690, 2475, 4755);
    row("lvSubTopicKeyword", 525, 3720, 2430, 4695);
    row("imgSentencesOnTopic", 3240, 3240, 4665, 450);
    row("lstSentence", 3250, 3680, 4640, 2955);
    row("imgFullSentence", 3240, 7600, 4665, 285);
    row("shapeFullSentence", 3250, 7890, 4635, 825);
    row("rtbCompleteSentence", 3285, 7920, 4575, 780);
    row("imgtransferSelected", 8250, 4935, 465, 435);
    row("lblMoveSelectedSentences", 8040, 5520, 975, 735);
    row("imgViewText", 9105, 3255, 4635, 450);
    row("shapeSStab", 9120, 3700, 4600, 4360);
    row("rtbTextPreview", 9135, 3720, 4560, 4340);
    row("lblAddACustomTopic", 495, 8640, 2535, 255);
    row("txtAddCustomSubTopic", 480, 8880, 2000, 260);
    row("imgAddCustomSubTopic", 2560, 8840, 375, 330);
    row("lblSourceUrl", 3220, 8880, 1335, 255);
    row("txtGetURLSentence", 4440, 8880, 4500, 555);
    row("imgPublishToWord", 9135, 8160, 1080, 1065);
    row("imgPublishToNotepad", 10290, 8160, 1095, 1050);
    row("imgPublishToWordpad", 11445, 8160, 1095, 1050);
    row("imgCopyToClipBoard", 12600, 8160, 1080, 1050);
}

void TestMainWindow::startLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);
    WindowFixture f;
    // The window starts at 14280 x 9690 twips, converted to pixels by twips().
    QCOMPARE(f.window->size(), QSize(twips(14280), twips(9690)));
    // The control is looked up by object name; a null result fails here, before geometry() is
    // called on it.
    QWidget *control = f.control(name);
    QVERIFY2(control, qPrintable(name));
    // Compares the whole geometry, so position and size must both match the normal layout.
    QCOMPARE(control->geometry(),
             velmora::twipsRect(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height()));
}

void TestMainWindow::textsFontsAndToolTips()
{
    WindowFixture f;
    // The window has no system frame; the image title bar and caption buttons tested later take
    // care of moving, maximising, minimising and closing.
    QVERIFY(f.window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Velmora 3.0"));
    QCOMPARE(f.window->font().pointSizeF(), 8.25);
    QVERIFY(f.window->font().families().contains(QStringLiteral("Verdana")));
    QCOMPARE(f.window->palette().color(QPalette::Window), QColor(Qt::white));

    QCOMPARE(f.control<QLabel>("lblEnterKeyword")->text(), QStringLiteral("Search Keyword: "));
    QVERIFY(f.control<QLabel>("lblEnterKeyword")->font().bold());
    QCOMPARE(f.control<QLabel>("lblSourceUrl")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(f.control<QLabel>("txtGetURLSentence")->font().underline());
    QCOMPARE(f.control<QLabel>("lblProgressBar")->font().pointSizeF(), 6.75);
    QCOMPARE(f.control<QLabel>("lblProgressBar")->text(), QString());
    // Only the text label of the progress area is visible at start; the status label, bar, frame
    // and Stop button are hidden until a run.
    QVERIFY(!f.control("lblProgressBarStatus")->isVisibleTo(f.window.get()));
    QVERIFY(!f.control("ProgressBar1")->isVisibleTo(f.window.get()));
    QVERIFY(!f.control("shapeProgressBar")->isVisibleTo(f.window.get()));
    QVERIFY(!f.control("imgStop")->isVisibleTo(f.window.get()));
    QVERIFY(f.control("lblProgressBar")->isVisibleTo(f.window.get()));

    QCOMPARE(f.control("imgResearch")->toolTip(), QStringLiteral("Click to Search the entered Keyword..."));
    QCOMPARE(f.control("imgStop")->toolTip(), QStringLiteral("Click to Stop the Search..."));
    QCOMPARE(f.control("imgAddCustomSubTopic")->toolTip(), QStringLiteral("Click to add custom subtopic..."));
    QCOMPARE(f.control("imgtransferSelected")->toolTip(),
             QStringLiteral("Click to transfer selected sentence..."));
    QCOMPARE(f.control("imgPublishToWord")->toolTip(), QStringLiteral("Click to Publish to Word..."));
    QCOMPARE(f.control("imgPublishToNotepad")->toolTip(), QStringLiteral("Click to Publish to NotePad..."));
    QCOMPARE(f.control("imgPublishToWordpad")->toolTip(), QStringLiteral("Click to Publish to WordPad..."));
    QCOMPARE(f.control("imgCopyToClipBoard")->toolTip(), QStringLiteral("Click to Copy to ClipBoard..."));
    // Every control the writer can reach says what it does, and the key that does it where one does.
    QList<QWidget *> reachable;
    // Only direct children that can take focus count as reachable.
    for (QWidget *w : f.window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->focusPolicy() != Qt::NoFocus)
            reachable << w;
    }
    // More than 20 of them, so a lookup that found almost nothing could not pass the tool-tip loop
    // by default.
    QVERIFY(reachable.size() > 20);
    for (QWidget *w : reachable)
        QVERIFY2(!w->toolTip().isEmpty(), qPrintable(w->objectName()));
    // Each entry pairs a control with the key its tool tip must name.
    const std::pair<const char *, QKeySequence> keys[] = {
        {"imgNewProject", QKeySequence::New},
        {"imgOpenProject", QKeySequence::Open},
        {"imgSaveProject", QKeySequence::Save},
        {"imgSentencesPerSearch", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {"imgCrossButton", QKeySequence(Qt::ALT | Qt::Key_F4)},
    };
    for (const auto &[name, key] : keys) {
        const QString tip = f.control(QString::fromLatin1(name))->toolTip();
        // NativeText renders the key the way this platform prints it, which is the form the tip is
        // checked against.
        QVERIFY2(tip.contains(key.toString(QKeySequence::NativeText)), qPrintable(tip));
    }

    // The progress bar: brand blue on white.
    const QString style = f.control("ProgressBar1")->styleSheet();
    // The style sheet must name both colours.
    QVERIFY2(style.contains(QStringLiteral("#0066b3")) && style.contains(QStringLiteral("#ffffff")),
             qPrintable(style));

    // The sentence list starts empty: arrow pointer and "(Empty)".
    QCOMPARE(f.control("lstSentence")->toolTip(), QStringLiteral("(Empty)"));
}

void TestMainWindow::toggleLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("maximised");
    // Row names join the control and the property with a dot, because one control can appear under
    // more than one property.
    auto row = [](const char *name, const char *property, int normal, int max) {
        QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(property))))
            << QString::fromLatin1(name) << QString::fromLatin1(property) << normal << max;
    };
    // Both values are in twips; toggleLayout compares them after converting each with twips().
    row("imgTitleBar", "width", 14250, 15330);
    row("imgMinimizeButton", "left", 13500, 14580);
    row("imgMinMaxButton", "left", 13755, 14830);
    row("imgCrossButton", "left", 14010, 15090);
    row("imgWWWWebsite", "left", 11760, 12720);
    row("imgOnlineSupport", "left", 12840, 13800);
    row("lblProgressBarStatus", "left", 11400, 12480);
    row("shapeProgressBar", "left", 11380, 12480);
    row("lblProgressBar", "left", 11400, 12500);
    row("ProgressBar1", "left", 11400, 12500);
    row("ImgBackGround", "width", 13800, 14865);
    row("ImgBackGround", "height", 6585, 8100);
    row("lvSubTopicKeyword", "height", 4695, 6135);
    row("shapelvSubTopicKeyword", "height", 4755, 6195); // the list never covers the frame's bottom line
    row("lstSentence", "height", 3630, 4080);
    row("imgFullSentence", "top", 7600, 8160);
    row("rtbCompleteSentence", "top", 7920, 8475);
    row("rtbCompleteSentence", "height", 780, 1620);
    row("shapeFullSentence", "top", 7890, 8440);
    row("shapeFullSentence", "height", 825, 1665);
    row("lblAddACustomTopic", "top", 8640, 10080);
    row("txtAddCustomSubTopic", "top", 8880, 10350);
    row("imgAddCustomSubTopic", "top", 8840, 10320);
    row("lblSourceUrl", "top", 8880, 10440);
    row("txtGetURLSentence", "top", 8880, 10440);
    // The transfer button and its label keep the same top in both layouts.
    row("imgtransferSelected", "top", 4935, 4935);
    row("lblMoveSelectedSentences", "top", 5520, 5520);
    row("shapeSStab", "width", 4600, 5680);
    row("shapeSStab", "height", 4360, 5625);
    row("rtbTextPreview", "width", 4560, 5620);
    row("rtbTextPreview", "height", 4340, 5580);
    row("imgPublishToWord", "left", 9130, 9240);
    row("imgPublishToWord", "top", 8160, 9480);
    row("imgPublishToNotepad", "left", 10290, 10680);
    row("imgPublishToWordpad", "left", 11440, 12120);
    row("imgCopyToClipBoard", "left", 12600, 13560);
    row("imgCopyToClipBoard", "top", 8160, 9480);
}

void TestMainWindow::toggleLayout()
{
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(int, normal);
    QFETCH(int, maximised);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QWidget *control = f.control(name);
    QVERIFY(control);
    // "left", "top" and "width" read position and size; any other property reads the height.
    auto value = [&] {
        if (property == QLatin1String("left"))
            return control->x();
        if (property == QLatin1String("top"))
            return control->y();
        if (property == QLatin1String("width"))
            return control->width();
        return control->height();
    };
    auto *titleBar = f.control("imgTitleBar");

    // A double-click on the title bar switches both the layout flag and the window's maximised
    // state.
    QTest::mouseDClick(titleBar, Qt::LeftButton);
    QVERIFY(f.window->layoutMaximized());
    QVERIFY(f.window->isMaximized());
    QCOMPARE(value(), twips(maximised));

    // The second double-click goes back to normal, so the normal values are those the layout
    // restores after a round trip.
    QTest::mouseDClick(titleBar, Qt::LeftButton);
    QVERIFY(!f.window->layoutMaximized());
    QVERIFY(!f.window->isMaximized());
    QCOMPARE(value(), twips(normal));
}

void TestMainWindow::minMaxButtonPictures()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto *minMax = f.control<ImageButton>("imgMinMaxButton");
    // The maximise picture is shown at start, with no hover.
    QCOMPARE(minMax->picture(), QStringLiteral("max_btn.gif"));

    // The button's click shows the hover picture of the new state.
    QTest::mouseClick(minMax, Qt::LeftButton);
    // A click on the button maximises, just as the title-bar double-click does.
    QVERIFY(f.window->layoutMaximized());
    // The pointer is still over the button after the click, so it shows the hover picture of the
    // restore state.
    QCOMPARE(minMax->picture(), QStringLiteral("min_fixed_size_btn_ovr.gif"));
    QCOMPARE(f.control<ImageButton>("imgMenuBar")->picture(), QStringLiteral("btn_bg_max.gif"));
    QCOMPARE(f.control<ImageButton>("imgViewText")->picture(), QStringLiteral("viewTextMax.gif"));

    // A double-click on the title bar leaves the button's picture until the pointer next passes.
    QTest::mouseDClick(f.control("imgTitleBar"), Qt::LeftButton);
    // The title bar restores the normal layout, but the button keeps the picture it showed before.
    QVERIFY(!f.window->layoutMaximized());
    QCOMPARE(minMax->picture(), QStringLiteral("min_fixed_size_btn_ovr.gif"));
    // Passing over the button shows the maximise hover picture, now that the layout is normal.
    WindowFixture::pointerOver(minMax);
    QCOMPARE(minMax->picture(), QStringLiteral("max_btn_ovr.gif"));
    WindowFixture::pointerOver(f.control("imgTitleBar"));
    // Leaving the button for the title bar puts back its plain picture.
    QCOMPARE(minMax->picture(), QStringLiteral("max_btn.gif"));
    QCOMPARE(f.control<ImageButton>("imgMenuBar")->picture(), QStringLiteral("btn_bg_min.gif"));
}

void TestMainWindow::hoverRestoreTable()
{
    WindowFixture f;
    // Reads the current picture file name of an ImageButton found by object name.
    auto picture = [&](const char *name) {
        return f.control<ImageButton>(QString::fromLatin1(name))->picture();
    };
    auto over = [&](const char *name) {
        // "Velmora" names the window itself; any other name is a child control.
        QWidget *w = QString::fromLatin1(name) == QLatin1String("Velmora")
                         ? f.window.get()
                         : f.control(QString::fromLatin1(name));
        WindowFixture::pointerOver(w);
    };

    // Publishing buttons restore each other.
    over("imgPublishToWord");
    QCOMPARE(picture("imgPublishToWord"), QStringLiteral("publish_word_min_ovr.gif"));
    // The window keeps a hover flag for each button that is showing its hover picture.
    QVERIFY(f.window->hoverFlag(QStringLiteral("imgPublishToWord")));
    over("imgPublishToNotepad");
    QCOMPARE(picture("imgPublishToNotepad"), QStringLiteral("publish_notepad_min_ovr.gif"));
    QCOMPARE(picture("imgPublishToWord"), QStringLiteral("publish_word_min.gif"));
    // The Notepad hover put back the Word button's plain picture and cleared its flag.
    QVERIFY(!f.window->hoverFlag(QStringLiteral("imgPublishToWord")));

    // Caption buttons do not restore each other; the title bar and the support link do.
    over("imgCrossButton");
    // The two caption buttons hovered in turn both keep their hover pictures.
    over("imgMinimizeButton");
    QCOMPARE(picture("imgCrossButton"), QStringLiteral("cross_btn_ovr.gif"));
    QCOMPARE(picture("imgMinimizeButton"), QStringLiteral("min_btn_ovr.gif"));
    over("ImgBackGround"); // leaves the caption buttons alone
    QCOMPARE(picture("imgCrossButton"), QStringLiteral("cross_btn_ovr.gif"));
    QCOMPARE(picture("imgPublishToNotepad"), QStringLiteral("publish_notepad_min.gif"));
    // The support link is one of the controls whose hover puts the caption buttons back.
    over("imgOnlineSupport");
    QCOMPARE(picture("imgOnlineSupport"), QStringLiteral("online_support_ovr.gif"));
    // The cross and minimise buttons are both back to plain.
    QCOMPARE(picture("imgCrossButton"), QStringLiteral("cross_btn.gif"));
    QCOMPARE(picture("imgMinimizeButton"), QStringLiteral("min_btn.gif"));
    over("imgMinimizeButton");
    over("imgTitleBar");
    // The title bar hover puts the minimise button back as well.
    QCOMPARE(picture("imgMinimizeButton"), QStringLiteral("min_btn.gif"));

    // Menu bar restores its six buttons only.
    over("imgNewProject");
    // Three buttons hovered in a row, one of them (Research) outside the menu bar.
    over("imgHelp");
    over("imgResearch");
    QCOMPARE(picture("imgNewProject"), QStringLiteral("new_project_ovr.gif"));
    QCOMPARE(picture("imgHelp"), QStringLiteral("help_ovr.gif"));
    // The menu bar puts back the six menu buttons it covers.
    over("imgMenuBar");
    QCOMPARE(picture("imgNewProject"), QStringLiteral("new_project.gif"));
    QCOMPARE(picture("imgHelp"), QStringLiteral("help.gif"));
    // Research lies outside the menu bar, so it keeps its hover picture.
    QCOMPARE(picture("imgResearch"), QStringLiteral("search_web_btn_ovr.gif"));

    // The window surface restores everything but the caption buttons.
    over("imgCrossButton");
    over("imgAddCustomSubTopic");
    // The window surface itself gets the hover.
    over("Velmora");
    QCOMPARE(picture("imgResearch"), QStringLiteral("search_web_btn.gif"));
    QCOMPARE(picture("imgAddCustomSubTopic"), QStringLiteral("add_btn.gif"));
    // The caption button keeps its hover picture even now.
    QCOMPARE(picture("imgCrossButton"), QStringLiteral("cross_btn_ovr.gif"));
    QVERIFY(!f.window->hoverFlag(QStringLiteral("imgResearch")));
}

void TestMainWindow::publishPicturesFollowLayout()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto *word = f.control<ImageButton>("imgPublishToWord");
    // Maximised, the publish button uses the picture without the "_min" suffix.
    QTest::mouseDClick(f.control("imgTitleBar"), Qt::LeftButton);
    // Maximised, the publish button uses the large plain picture.
    QCOMPARE(word->picture(), QStringLiteral("publish_word.gif"));
    WindowFixture::pointerOver(word);
    QCOMPARE(word->picture(), QStringLiteral("publish_word_ovr.gif"));
    WindowFixture::pointerOver(f.control("ImgBackGround"));
    QCOMPARE(word->picture(), QStringLiteral("publish_word.gif"));
    QTest::mouseDClick(f.control("imgTitleBar"), Qt::LeftButton);
    // Back in the normal layout it uses the "_min" picture.
    QCOMPARE(word->picture(), QStringLiteral("publish_word_min.gif"));
    // The normal-layout button size in pixels.
    QCOMPARE(word->size(), QSize(72, 71));
}

void TestMainWindow::missingPicturesLeaveButtonsUsable()
{
    // An empty temporary folder, so no picture file can be found.
    QTemporaryDir empty;
    // Set before the window is built, so every ImageButton loads from the empty folder.
    setImagesFolder(empty.path());
    {
        // Built without WindowFixture so the window uses the empty folder as its data path too.
        Workspace ws;
        WidgetPrompts prompts;
        // Unattended, prompts are recorded rather than shown.
        prompts.setUnattended(true);
        MainWindow window(ws, prompts, empty.path());
        window.load();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *research = window.findChild<ImageButton *>(QStringLiteral("imgResearch"));
        WindowFixture::pointerOver(research);
        QTest::mouseClick(research, Qt::LeftButton);
        // The click still runs the command: with no keyword it asks for one.
        QVERIFY(!prompts.asked().isEmpty());
        QCOMPARE(prompts.asked().constFirst().text, QStringLiteral("Please enter the keyword."));
        // Painting with no pictures must not fail.
        window.grab(); // paints without pictures
    }
    // Reset only after the closing brace above has destroyed the window, so later fixtures load
    // pictures as usual.
    setImagesFolder(QString());
}

void TestMainWindow::lockAllControl()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Controls that locking disables.
    const QStringList disabled = {
        QStringLiteral("imgResearch"),
        QStringLiteral("imgAddCustomSubTopic"),
        QStringLiteral("imgtransferSelected"),
        QStringLiteral("imgPublishToWord"),
        QStringLiteral("imgPublishToNotepad"),
        QStringLiteral("imgPublishToWordpad"),
        QStringLiteral("imgCopyToClipBoard"),
        QStringLiteral("imgNewProject"),
        QStringLiteral("imgOpenProject"),
        QStringLiteral("imgSaveProject"),
        QStringLiteral("imgHelp"),
        QStringLiteral("imgSelectLanguages"),
        QStringLiteral("imgSentencesPerSearch"),
        QStringLiteral("imgMinMaxButton"),
        QStringLiteral("imgTitleBar"),
        QStringLiteral("lstSentence"),
        QStringLiteral("imgViewText"),
    };
    // Controls locking leaves enabled: the subtopic list, the caption buttons and the two links.
    const QStringList untouched = {QStringLiteral("lvSubTopicKeyword"), QStringLiteral("imgCrossButton"),
                                   QStringLiteral("imgMinimizeButton"), QStringLiteral("imgWWWWebsite"),
                                   QStringLiteral("imgOnlineSupport")};

    // Locking is called directly, without starting a run.
    f.window->LockAllControl(true);
    for (const QString &name : disabled)
        QVERIFY2(!f.control(name)->isEnabled(), qPrintable(name));
    for (const QString &name : untouched)
        QVERIFY2(f.control(name)->isEnabled(), qPrintable(name));
    // The three text boxes become read-only instead of disabled.
    QVERIFY(f.control<QLineEdit>("txtSearchKeyword")->isReadOnly());
    QVERIFY(f.control<QLineEdit>("txtAddCustomSubTopic")->isReadOnly());
    QVERIFY(f.control<QPlainTextEdit>("rtbTextPreview")->isReadOnly());
    // Both option menus are disabled while locked.
    QVERIFY(!f.window->languageMenu()->isEnabled());
    QVERIFY(!f.window->resultsMenu()->isEnabled());

    // Enter in the locked keyword box starts nothing; the title bar no longer moves the window.
    f.ws.setKeyword(QStringLiteral("green tea"));
    // A keyword is set, so only the lock stops Return from starting a run.
    QTest::keyClick(f.control("txtSearchKeyword"), Qt::Key_Return);
    QVERIFY(!f.window->researchRun().isRunning());
    QVERIFY(f.prompts.asked().isEmpty());
    // The position is recorded before the drag so it can be compared after.
    const QPoint before = f.window->pos();
    QTest::mousePress(f.control("imgTitleBar"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(f.control("imgTitleBar"), QPoint(60, 9));
    QTest::mouseRelease(f.control("imgTitleBar"), Qt::LeftButton, {}, QPoint(60, 9));
    // Locked, a drag on the title bar leaves the window where it was.
    QCOMPARE(f.window->pos(), before);

    // Unlocking enables every control in the list again.
    f.window->LockAllControl(false);
    for (const QString &name : disabled)
        QVERIFY2(f.control(name)->isEnabled(), qPrintable(name));

    // Unlocked, the title bar moves the window (by hand where no window manager takes over).
    QTest::mousePress(f.control("imgTitleBar"), Qt::LeftButton, {}, QPoint(5, 5));
    // The drag moves 60 pixels right and 20 down from the press at (5, 5).
    QTest::mouseMove(f.control("imgTitleBar"), QPoint(65, 25));
    QTest::mouseRelease(f.control("imgTitleBar"), Qt::LeftButton, {}, QPoint(65, 25));
    // QTRY waits for the move to take effect; the window moves by exactly the drag offset.
    QTRY_COMPARE(f.window->pos(), before + QPoint(60, 20));

    // Enter in an empty keyword box starts nothing either.
    f.ws.setKeyword(QString());
    // With an empty keyword, Return asks nothing, whereas a click on the Research button asks for
    // a keyword.
    QTest::keyClick(f.control("txtSearchKeyword"), Qt::Key_Return);
    QVERIFY(!f.window->researchRun().isRunning());
    QVERIFY(f.prompts.asked().isEmpty());
    // Unlocked, the boxes are editable and the language menu is enabled again.
    QVERIFY(!f.control<QLineEdit>("txtSearchKeyword")->isReadOnly());
    QVERIFY(!f.control<QPlainTextEdit>("rtbTextPreview")->isReadOnly());
    QVERIFY(f.window->languageMenu()->isEnabled());
}

void TestMainWindow::boxesTurnYellowWithFocus()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->activateWindow();
    auto *keyword = f.control<QLineEdit>("txtSearchKeyword");
    auto *custom = f.control<QLineEdit>("txtAddCustomSubTopic");
    keyword->setFocus();
    // A focused box turns its base colour pale yellow; QTRY waits for the focus change to be
    // delivered.
    QTRY_COMPARE(keyword->palette().color(QPalette::Base), QColor(255, 255, 215));
    custom->setFocus();
    QTRY_COMPARE(custom->palette().color(QPalette::Base), QColor(255, 255, 215));
    // The box that lost focus goes back to white.
    QCOMPARE(keyword->palette().color(QPalette::Base), QColor(255, 255, 255));
}

void TestMainWindow::imageButtonsByKeyboard()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Buttons that can never take focus are skipped; every other one must have an accessible name
    // and accept Tab focus.
    for (ImageButton *button : f.window->findChildren<ImageButton *>()) {
        if (button->focusPolicy() == Qt::NoFocus)
            continue;
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
    }
    // Enter on the focused add button adds the custom subtopic.
    f.control<QLineEdit>("txtAddCustomSubTopic")->setText(QStringLiteral("History"));
    // The box is filled first, so the add button has a name to add.
    auto *add = f.control<ImageButton>("imgAddCustomSubTopic");
    add->setFocus(Qt::TabFocusReason);
    // Return on the focused add button adds the box's text.
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(f.ws.subtopics.texts(), QStringList{QStringLiteral("History")});
    QTest::keyClick(add, Qt::Key_Space);
    QCOMPARE(f.ws.subtopics.count(), 1); // the duplicate vanished at once

    // Ctrl+S saves through the scripted dialog.
    const QString path = f.data.filePath(QStringLiteral("keys.vlm"));
    // The save dialog is scripted to return this path.
    f.prompts.queueFileName(path);
    // Ctrl+S is sent to the window, not to a control.
    QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(path));
}

void TestMainWindow::originalTextRulesKeptInServicesIni()
{
    // The same services.ini path the window reads at start.
    const QString ini = ServiceSettings::defaultIniPath();
    // Its folder may not exist yet in the private home.
    QDir().mkpath(QFileInfo(ini).path());
    {
        // The QSettings object lives only in this scope, so its writes reach the file before the
        // fixture reads it.
        QSettings settings(ini, QSettings::IniFormat);
        // An unrelated key, which must still be there after the window saves.
        settings.setValue(QStringLiteral("Search/Backend"), QStringLiteral("demo"));
        // The choice is stored as the string "true".
        settings.setValue(QStringLiteral("Research/OriginalRules"), QStringLiteral("true"));
    }
    {
        WindowFixture f;
        // The menu item for the text rules.
        QAction *item = f.window->originalTextRulesAction();
        QVERIFY(item->isCheckable());
        QCOMPARE(item->text(), QStringLiteral(" Original Text Rules"));
        QVERIFY(f.window->resultsMenu()->actions().contains(item));
        // Read at start: ticked, and the run follows the original rules.
        QVERIFY(item->isChecked());
        QCOMPARE(f.window->researchRun().textRules(), TextRules::Original);
        // Unticked: saved at once, the rest of the file kept, Settings.xml untouched.
        item->trigger();
        // Triggering the checkable item unticks it.
        QVERIFY(!item->isChecked());
        QCOMPARE(f.window->researchRun().textRules(), TextRules::TodaysWeb);
        // loadTextRules reads the file itself, which proves the choice was saved straight away and
        // not at close.
        QCOMPARE(loadTextRules(ini), TextRules::TodaysWeb);
        // The key written earlier survives the save.
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Search/Backend")).toString(),
                 QStringLiteral("demo"));
        // This choice is not written to Settings.xml.
        QVERIFY(!QFile::exists(f.data.filePath(QStringLiteral("Settings.xml"))));
    }
    {
        // The next start reads the choice back; ticking it again saves it again.
        WindowFixture f;
        // The next fixture reads the unticked choice back from the file.
        QVERIFY(!f.window->originalTextRulesAction()->isChecked());
        // Ticking it again saves "Original" straight away as well.
        f.window->originalTextRulesAction()->trigger();
        QCOMPARE(loadTextRules(ini), TextRules::Original);
        QCOMPARE(f.window->researchRun().textRules(), TextRules::Original);
    }
    // Removing the file brings back the built-in default for the next fixture.
    QFile::remove(ini);
    // Without services.ini: today's web rules.
    WindowFixture f;
    // With no services.ini, the item is unticked and today's web rules apply.
    QVERIFY(!f.window->originalTextRulesAction()->isChecked());
    QCOMPARE(f.window->researchRun().textRules(), TextRules::TodaysWeb);
}

void TestMainWindow::optionMenusAtTheirButtons()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Start-up options without a settings file: English and Maximum.
    // The menu's one choice: its grouped items (the options below them are ticked on their own).
    auto checked = [](QMenu *menu) {
        // Only checked items that belong to an action group count, so a checkable item on its own
        // is left out.
        QStringList out;
        for (QAction *a : menu->actions())
            if (a->isChecked() && a->actionGroup())
                out << a->text();
        return out;
    };
    QCOMPARE(checked(f.window->languageMenu()), QStringList{QStringLiteral(" English")});
    QCOMPARE(checked(f.window->resultsMenu()), QStringList{QStringLiteral(" Maximum")});
    // The three limits, then "Original Text Rules" and "Search Service..." below a separator, then
    // "Publish with Sources" below another.
    QCOMPARE(f.window->resultsMenu()->actions().size(), 8);
    // Indexes 0 to 2 hold the limits and 3 a separator, so the text-rules item is fifth and the
    // search-service item sixth.
    QCOMPARE(f.window->resultsMenu()->actions().at(4), f.window->originalTextRulesAction());
    QCOMPARE(f.window->resultsMenu()->actions().at(5), f.window->searchServiceAction());
    QCOMPARE(f.window->resultsMenu()->actions().constLast(), f.window->publishWithSourcesAction());
    // Ten entries in the language menu.
    QCOMPARE(f.window->languageMenu()->actions().size(), 10);

    auto *button = f.control("imgSentencesPerSearch");
    // A click on the button pops up the results menu.
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu *menu = f.window->resultsMenu();
    QTRY_VERIFY(menu->isVisible());
    // The menu opens at the button's left edge, 10 twips below its bottom, in global coordinates.
    const QPoint expected =
        f.window->mapToGlobal(QPoint(button->x(), button->y() + button->height() + twips(10)));
    // The popup position is compared exactly.
    QCOMPARE(menu->pos(), expected);
    menu->actions().at(1)->trigger(); // " 100"
    menu->hide();
    // The grouped limits are exclusive, so choosing " 100" unticks " Maximum".
    QCOMPARE(checked(menu), QStringList{QStringLiteral(" 100")});
    // The menu choice is stored in the workspace options at once.
    QCOMPARE(f.ws.options.resultLimit, 100);
}

void TestMainWindow::startupOptionsFromSettings_data()
{
    // Raw bytes for the settings file, the language and limit items expected to be ticked, and the
    // reason expected in the log.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("results");
    // The reason a refused file leaves in the error log; empty where nothing is logged.
    QTest::addColumn<QString>("logged");
    // A saved language and limit are both taken.
    QTest::newRow("saved choice wins")
        << QByteArray("<?xml version=\"1.0\"?><VLM><Language>Spanish</Language>"
                      "<SentencesPerSearch>100</SentencesPerSearch></VLM>")
        << QStringLiteral(" Spanish") << QStringLiteral(" 100") << QString();
    // "Default" as the language gives English, while the saved limit of 50 is still taken.
    QTest::newRow("defaults fill the gaps")
        << QByteArray("<?xml version=\"1.0\"?><VLM><Language>Default</Language>"
                      "<SentencesPerSearch>50</SentencesPerSearch></VLM>")
        << QStringLiteral(" English") << QStringLiteral(" 50") << QString();
    // A file that cannot be parsed falls back to English and Maximum and logs nothing.
    QTest::newRow("garbage") << QByteArray("\x01not xml <<<") << QStringLiteral(" English")
                             << QStringLiteral(" Maximum") << QString();
    // An empty file is treated like a missing one: defaults, and nothing logged.
    QTest::newRow("empty file") << QByteArray("") << QStringLiteral(" English") << QStringLiteral(" Maximum")
                                << QString();

    // Files refused before they are parsed name a choice that must not be taken.
    const QByteArray choice("<Language>Spanish</Language><SentencesPerSearch>100</SentencesPerSearch>");
    // 1 << 20 bytes inside a comment push the file past 1 MB even though the choice inside is
    // valid.
    QTest::newRow("refused: larger than 1 MB") << QByteArray("<?xml version=\"1.0\"?><VLM>" + choice +
                                                             "<!--" + QByteArray(1 << 20, 'x') + "--></VLM>")
                                               << QStringLiteral(" English") << QStringLiteral(" Maximum")
                                               << QStringLiteral("it is larger than 1 MB");
    // The declaration defines an entity; the file is refused before any parsing, so the entity is
    // never used.
    QTest::newRow("refused: document type declaration")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE VLM [<!ENTITY s \"Spanish\">]><VLM>" + choice +
                      "</VLM>")
        << QStringLiteral(" English") << QStringLiteral(" Maximum")
        << QStringLiteral("it holds a document type declaration, which these files never have");
    // Seventeen empty attributes, one more than the limit of 16.
    QByteArray attributes;
    for (int i = 0; i < 17; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    // Only the Language element has too many attributes, yet the whole file is refused.
    QTest::newRow("refused: many attributes")
        << QByteArray("<?xml version=\"1.0\"?><VLM><Language" + attributes +
                      ">Spanish</Language><SentencesPerSearch>100</SentencesPerSearch></VLM>")
        << QStringLiteral(" English") << QStringLiteral(" Maximum")
        << QStringLiteral("it has an element with more than 16 attributes");
}

void TestMainWindow::startupOptionsFromSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, language);
    QFETCH(QString, results);
    QFETCH(QString, logged);
    // The fixture is built from these settings bytes.
    WindowFixture f(settings);
    // The menu's one choice: its grouped items (the options below them are ticked on their own).
    auto checked = [](QMenu *menu) {
        // Only checked items that belong to an action group count.
        QStringList out;
        for (QAction *a : menu->actions())
            if (a->isChecked() && a->actionGroup())
                out << a->text();
        return out;
    };
    // Exactly one language item and one limit item are ticked.
    QCOMPARE(checked(f.window->languageMenu()), QStringList{language});
    QCOMPARE(checked(f.window->resultsMenu()), QStringList{results});

    // A refused file is named once in the error log, with why; nothing else is logged.
    const QString logPath = errorLogPath(f.data.path());
    // When nothing is refused, no log file is created at all.
    if (logged.isEmpty()) {
        QVERIFY(!QFile::exists(logPath));
    } else {
        // The log is read as Latin-1 bytes.
        const QString log = QString::fromLatin1(velmora::test::readAll(logPath));
        // The entry names the settings file with native separators, followed by the reason.
        const QString line = QStringLiteral("The settings file \"%1\" was not read: %2")
                                 .arg(QDir::toNativeSeparators(settingsFilePath(f.data.path())), logged);
        // The refusal is logged once, not once per rule it breaks.
        QCOMPARE(log.count(QStringLiteral("was not read")), 1);
        // The reason ends with a full stop, and a CRLF then starts the entry's date line.
        QVERIFY2(log.contains(line + QStringLiteral(".\r\ndate: ")), qPrintable(log));
        // The entry records that it came from start-up.
        QVERIFY2(log.contains(QStringLiteral("\r\nSource: Start-up\r\n")), qPrintable(log));
    }

    // What the close button writes reads back as the same choice.
    QVERIFY(f.window->closeWithButton());
    // A fresh options object, so what is read back owes nothing to the running window.
    OptionsMenu reread;
    // Reads the file the close button just wrote, which replaces any refused file.
    LoadSettings(reread, f.data.path());
    // What was written reads back as the window's own limit and language.
    QCOMPARE(reread.resultLimit(), f.ws.options.resultLimit);
    QCOMPARE(reread.language(), f.ws.options.language);
}

void TestMainWindow::publishWithSourcesKeptInServicesIni()
{
    const QString ini = ServiceSettings::defaultIniPath();
    // Removed first, so the test starts from the built-in default.
    QFile::remove(ini);
    {
        WindowFixture f;
        QAction *item = f.window->publishWithSourcesAction();
        QCOMPARE(item->text(), QStringLiteral(" Publish with Sources"));
        QVERIFY(item->isCheckable());
        // Without services.ini, publishing with sources is on.
        QVERIFY(item->isChecked()); // on by default
        QVERIFY(f.ws.publishWithSources);
        // Triggering unticks it and clears the workspace flag.
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!f.ws.publishWithSources);
        // Saved straight away under Publish/Sources as the string "false".
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Publish/Sources")).toString(),
                 QStringLiteral("false"));
        // Not an option of Settings.xml.
        QVERIFY(f.window->closeWithButton());
        // Settings.xml, written by the close, holds nothing about publishing.
        QVERIFY(!velmora::test::readAll(settingsFilePath(f.data.path())).contains("Publish"));
    }
    {
        // The next start takes the choice from the file.
        WindowFixture f;
        // The next fixture reads the unticked choice back.
        QVERIFY(!f.window->publishWithSourcesAction()->isChecked());
        QVERIFY(!f.ws.publishWithSources);
    }
    // Removed so that later tests start from the default again.
    QFile::remove(ini);
}

void TestMainWindow::progressTicks()
{
    WindowFixture f;
    // The bar and the text label that each tick updates.
    auto *bar = f.control<QProgressBar>("ProgressBar1");
    auto *text = f.control<QLabel>("lblProgressBar");
    // PercentDone 50 (one of two pages done: 100 * 2 / 4), bar at 48.
    auto &progress = const_cast<FetchProgress &>(f.window->researchRun().progress());
    // Starts from zero counts before the cases below.
    progress.reset();
    // While the search request waits, the bar is busy and the text stays.
    text->setText(QStringLiteral("Please Wait, while searching..."));
    // While searching, a tick puts the bar into its busy range (maximum 0) and leaves the label's
    // text alone.
    progress.setSearching(true);
    f.window->progressTick();
    // A maximum of 0 makes QProgressBar show a busy indicator with no value.
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(text->text(), QStringLiteral("Please Wait, while searching..."));
    // Once the search is over, the next tick brings back the 0 to 100 range with the value at 0.
    progress.setSearching(false);
    f.window->progressTick();
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
    // Four result URLs and one processed page, as given in the numbers above.
    progress.setResultUrlCount(4);
    progress.pageProcessed();
    // Truncated to int before comparing.
    QCOMPARE(int(progress.percentDone()), 50);
    // The bar is set just below the target.
    bar->setValue(48);
    f.window->progressTick();
    f.window->progressTick();
    // After two ticks the bar has reached 50 and the label shows the percentage.
    QCOMPARE(bar->value(), 50);
    QCOMPARE(text->text(), QStringLiteral("Searching... 50% Completed..."));
    // A third tick does not move the bar past percentDone.
    f.window->progressTick();
    QCOMPARE(bar->value(), 50);
    // While below 100, the timer runs every 300 ms.
    QCOMPARE(f.window->progressTimer().interval(), 300);

    // Past 100 the bar stops at 100; the timer runs at 80 ms from then on.
    progress.pageProcessed();
    // Further pages push percentDone to 100 or more.
    progress.pageProcessed();
    QVERIFY(progress.percentDone() >= 100);
    // Started just below the end.
    bar->setValue(99);
    f.window->progressTick();
    f.window->progressTick();
    // The bar stops at 100 however far percentDone goes.
    QCOMPARE(bar->value(), 100);
    QCOMPARE(text->text(), QStringLiteral("Completed, Please Wait..."));
    // The timer switches to 80 ms.
    QCOMPARE(f.window->progressTimer().interval(), 80);
}

void TestMainWindow::closeButton()
{
    // Empty sentence list: no question, settings written, window closed.
    {
        // An empty sentence list: nothing unsaved.
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Counts closedForGood, which marks a real close as opposed to a refused one.
        QSignalSpy closed(f.window.get(), &MainWindow::closedForGood);
        // With nothing unsaved, the cross button closes at once.
        QTest::mouseClick(f.control("imgCrossButton"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(f.prompts.asked().isEmpty());
        // Closing writes the settings file into the data folder.
        QVERIFY(QFile::exists(settingsFilePath(f.data.path())));
        QVERIFY(!f.window->isVisible());
    }
    // Sentences and Cancel: the window stays open with its workspace, nothing written.
    {
        // This time one sentence makes the workspace unsaved.
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.ws.sentences.append(QStringLiteral("Green tea is green."), QStringLiteral("http://a.example/"));
        // The next question is answered with Cancel.
        f.prompts.queueAnswer(UserPrompts::Answer::Cancel);
        // closeWithButton returns false when the close is refused.
        QVERIFY(!f.window->closeWithButton());
        QCOMPARE(f.askedTexts(),
                 QStringList{QStringLiteral("Do you want to save the changes to the Project?")});
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.ws.sentences.count(), 1);
        // A cancelled close writes no settings.
        QVERIFY(!QFile::exists(settingsFilePath(f.data.path())));

        // A close from the window manager goes the same way: asked, and refused again.
        f.prompts.clearAsked();
        f.prompts.queueAnswer(UserPrompts::Answer::Cancel);
        // QWidget::close returns false because the close event was refused.
        QVERIFY(!f.window->close());
        // The window manager path asks the same single question.
        QCOMPARE(f.prompts.asked().size(), 1);
        QVERIFY(f.window->isVisible());

        // No closes it and writes the settings.
        f.prompts.queueAnswer(UserPrompts::Answer::No);
        // No means closing without saving the project, and the settings are still written.
        QVERIFY(f.window->closeWithButton());
        QVERIFY(QFile::exists(settingsFilePath(f.data.path())));
    }
}

void TestMainWindow::sessionEndAsksNothing()
{
    // A fresh fixture with a window on screen.
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.ws.sentences.append(QStringLiteral("Green tea is green."), QStringLiteral("http://a.example/"));
    // Ending the session closes without any question, even though a sentence is unsaved.
    f.window->sessionEnding();
    // No prompt at all.
    QVERIFY(f.prompts.asked().isEmpty());
    QVERIFY(!f.window->isVisible());
    // Settings are not written on this path.
    QVERIFY(!QFile::exists(settingsFilePath(f.data.path())));
    // The unsaved sentences are kept aside rather than lost, and offered at the next start.
    const QString kept = f.window->recoveryFilePath();
    // The recovery file exists once the session has ended.
    QVERIFY(QFile::exists(kept));

    // A second window on the same data folder acts as the next start.
    Workspace next;
    WidgetPrompts prompts;
    // Unattended, so the queued Yes answers the offer.
    prompts.setUnattended(true);
    prompts.queueAnswer(UserPrompts::Answer::Yes);
    MainWindow again(next, prompts, f.data.path());
    // Called directly rather than from start-up.
    again.offerRecoveredWork();
    QCOMPARE(prompts.asked().size(), 1);
    // The sentence and its URL come back exactly.
    QCOMPARE(next.sentences.texts(), QStringList{QStringLiteral("Green tea is green.")});
    QCOMPARE(next.sentences.url(0), QStringLiteral("http://a.example/"));
    // The recovered work is not tied to any project file.
    QVERIFY(next.projectPath.isEmpty());
    // Moved aside, not deleted: the offer is made once.
    QVERIFY(!QFile::exists(kept));
    // The recovery file is renamed to this name in the data folder.
    QVERIFY(QFile::exists(QDir(f.data.path()).filePath(QStringLiteral("Recovered-previous.vlm"))));
    prompts.clearAsked();
    // With the file moved, a second offer asks nothing.
    again.offerRecoveredWork();
    QVERIFY(prompts.asked().isEmpty());
}

void TestMainWindow::secondStartRestoresTheWindow()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The image minimise button minimises the frameless window.
    QTest::mouseClick(f.control("imgMinimizeButton"), Qt::LeftButton);
    QVERIFY(f.window->isMinimized());
    // A second start calls this on the running window, which must leave the minimised state and be
    // visible.
    f.window->activateFromOtherInstance();
    QVERIFY(!f.window->isMinimized());
    QVERIFY(f.window->isVisible());
}

void TestMainWindow::runsThatEndEarlyOrFailUnlock_data()
{
    // The keyword to search, whether the connection check reports online, the first line of the
    // expected message, and the picture the Research button must show at the end.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("picture");
    // An empty keyword stops before the run; the button keeps its hover picture.
    QTest::newRow("empty keyword") << QString() << true << QStringLiteral("Please enter the keyword.")
                                   << QStringLiteral("search_web_btn_ovr.gif");
    // Offline: the run stops with the connection message and the plain picture.
    QTest::newRow("no connection")
        << QStringLiteral("green tea") << false
        << QStringLiteral("You are not connected to the Internet, checkout your Internet Connection.")
        << QStringLiteral("search_web_btn.gif");
    // Online but with nothing answering, the run ends with zero results.
    QTest::newRow("gateway unreachable")
        << QStringLiteral("green tea") << true << QStringLiteral("Zero Result Found...")
        << QStringLiteral("search_web_btn.gif");
}

void TestMainWindow::runsThatEndEarlyOrFailUnlock()
{
    QFETCH(QString, keyword);
    QFETCH(bool, connected);
    QFETCH(QString, message);
    QFETCH(QString, picture);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // A port nobody listens on: every search request fails.
    QTcpServer probe;
    // Port 0 lets the system choose a free port.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    // Closed at once, so nothing listens on that port for the rest of the test.
    probe.close();
    // Every request of the run goes to that port.
    f.window->researchRun().setServices(
        ServiceSettings::forGateway(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    f.window->completionNotice()->setIntervals(1, 50);
    // Replaces the real connectivity check for this run only.
    setInternetConnectedOverride(connected);

    // The keyword is set in the workspace before the click.
    f.ws.setKeyword(keyword);
    // Records the run's finished signal.
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    QTest::mouseClick(f.control("imgResearch"), Qt::LeftButton);
    // Allows up to 60 seconds for the failing requests to end the run.
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->researchRun().isRunning(), 60000);
    // std::nullopt brings back the real connectivity check for the tests that follow.
    setInternetConnectedOverride(std::nullopt);

    // The message, whose second line (where there is one) says why.
    const QStringList asked = f.askedTexts();
    // Only the first line of each recorded text is compared, since a second line may give the
    // reason.
    QVERIFY2(std::any_of(asked.cbegin(), asked.cend(),
                         [&](const QString &text) { return text.section(u'\n', 0, 0) == message; }),
             qPrintable(asked.join(QLatin1Char('|'))));
    auto *research = f.control<ImageButton>("imgResearch");
    // Whichever way the run ended, the window is unlocked: button enabled, keyword editable, list
    // enabled.
    QVERIFY(research->isEnabled());
    // The picture depends on the case, as the data row gives.
    QCOMPARE(research->picture(), picture);
    QVERIFY(!f.control<QLineEdit>("txtSearchKeyword")->isReadOnly());
    QVERIFY(f.control("lstSentence")->isEnabled());
    QVERIFY(!f.control("ProgressBar1")->isVisible());
    QVERIFY(!f.window->progressTimer().isActive());
    // No sentences were added.
    QCOMPARE(f.ws.sentences.count(), 0);
}

void TestMainWindow::startedProgramShowsABusyPointer()
{
    // A word processor that starts: the pointer is busy until the program's window takes the focus,
    // or for 5 seconds at most.
    QTemporaryDir bin;
    // A shell script with the name the publisher looks for; it exits at once.
    const QString program = bin.filePath(QStringLiteral("lowriter"));
    // The script only needs to exist and exit with status 0.
    velmora::test::writeAll(program, "#!/bin/sh\nexit 0\n");
    // The owner may read and run it.
    QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The old PATH is kept so it can be put back.
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the temporary folder, so this script is the only program that can be found.
    qputenv("PATH", QFile::encodeName(bin.path()));
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Files for publishing go into the fixture's data folder.
    f.window->publisher().setTemporaryFolder(f.data.path());
    // The article text that is published.
    f.ws.setArticle(QStringLiteral("(Words  2 )\r\n\r\nGreen tea."));
    // The click starts the script.
    QTest::mouseClick(f.control("imgPublishToWord"), Qt::LeftButton);
    // PATH is put back straight after the click, before any check can fail.
    qputenv("PATH", path);
    LaunchFeedback *feedback = f.window->launchFeedback();
    // Busy straight after starting the program.
    QVERIFY(feedback->isBusy());
    QVERIFY(QGuiApplication::overrideCursor());
    // The busy pointer is an application override cursor.
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The program's window took the focus.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // When the application goes inactive the feedback ends and the override cursor is gone.
    QVERIFY(!feedback->isBusy());
    // No override cursor is left.
    QVERIFY(!QGuiApplication::overrideCursor());
    // No window ever comes: the pointer is back after the time given.
    feedback->start(50);
    // start(50) shows the busy pointer for at most 50 ms.
    QVERIFY(QGuiApplication::overrideCursor());
    // QTRY waits until the time runs out and the override is removed.
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
    // Nothing started (no word processor): no busy pointer.
    qputenv("PATH", QFile::encodeName(f.data.path()));
    // This time PATH points at the data folder, so no program can be found.
    QTest::mouseClick(f.control("imgPublishToWord"), Qt::LeftButton);
    // PATH is put back before the checks.
    qputenv("PATH", path);
    // When nothing started, the pointer never goes busy.
    QVERIFY(!feedback->isBusy());
    // The last prompt tells the user that no word processor was found.
    QCOMPARE(f.askedTexts().last(),
             QStringLiteral("No word processor found: install LibreOffice Writer or AbiWord."));
}

int main(int argc, char **argv)
{
    // The maximised layout's positions are those of a 1024x768 screen.
    velmora::test::useOffscreenScreens({QSize(1024, 768)});
    // The offscreen screens are set up first, because QApplication picks its platform and screens
    // when it is constructed.
    QApplication app(argc, argv);
    TestMainWindow test;
    // Records this file's source folder for QTest before the tests run.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
