// The sentence list's own row drawing and pointer rules, and the subtopic list's in-place rename.

#include "sentence_list_view.h"
#include "subtopic_list_view.h"
#include "ui_fixture.h"

#include "store/project_file.h"
#include "workspace/harvest_lists.h"
#include "workspace/sentence_list.h"
#include "workspace/subtopic_list.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

using namespace velmora;
using velmora::test::WindowFixture;

// Drives the sentence list and the subtopic list inside a fully built main window and checks what
// they draw and how they answer the pointer and keys. Sentence rows are filled through
// f.ws.sentences and recolourSentences, then pixels from fresh viewport grabs are read to check
// the stripe, tick and current-row colours and the text colour. Tool tips are reached by sending
// QHelpEvents straight to a viewport, and menus by right presses. The subtopic tests open the
// in-place editor with a double-click, type, press Return, and then read back the stored name and
// the prompts the fixture recorded. Each test builds its own WindowFixture.
class TestListViews : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so every fixture below starts from the home it sets up.
    void initTestCase() { velmora::test::usePrivateHome(); }

    void rowColours_data();
    void rowColours();
    void currentRowWithFocus();
    void rowToolTipIsTheWholeSentence();
    void textFollowsALargerDesktopFont_data();
    void textFollowsALargerDesktopFont();
    void extentPointerAndToolTip();
    void renameInPlace_data();
    void renameInPlace();
    void rightPressOnEmptySubtopicList();
    void contextMenusRunTheirCommands();
    void openedListHasSelectionAndBoxKeepsText();

private:
    static QColor backgroundAt(SentenceListView *view, int row);
};

// Takes one pixel from a fresh grab of the viewport: 4 pixels in from its right edge, at the
// vertical centre of the row's visual rect. Callers must keep their row texts short, or the sample
// lands on text rather than background.
QColor TestListViews::backgroundAt(SentenceListView *view, int row)
{
    QCoreApplication::processEvents(); // the list lays out its rows lazily
    // A new grab on every call, so the sample shows the paint that followed the latest model
    // change.
    const QImage image = view->viewport()->grab().toImage();
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // Right of the short texts: only the row's background is there.
    return image.pixelColor(view->viewport()->width() - 4, rect.center().y());
}

// Five cases covering stripe parity, a ticked row on each parity, and a row whose colour is set to
// 0. The two ticked cases expect the same colour, so a tick replaces the stripe whether the row is
// odd or even.
void TestListViews::rowColours_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("neverColoured");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("even stripe") << 0 << false << false << QColor(233, 235, 234);
    QTest::newRow("odd stripe") << 1 << false << false << QColor(255, 255, 255);
    QTest::newRow("ticked odd") << 1 << true << false << QColor(255, 229, 170);
    QTest::newRow("ticked even") << 2 << true << false << QColor(255, 229, 170);
    QTest::newRow("never coloured") << 3 << false << true << QColor(0, 0, 0);
}

void TestListViews::rowColours()
{
    QFETCH(int, row);
    QFETCH(bool, ticked);
    QFETCH(bool, neverColoured);
    QFETCH(QColor, expected);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Five rows, so every row index the data uses (0 to 3) exists, with rows after it below.
    for (int i = 0; i < 5; ++i)
        f.ws.sentences.append(QStringLiteral("Row %1.").arg(i), QStringLiteral("http://a.example/%1").arg(i));
    // Stripes are assigned only by recolourSentences; the rows have no row colour before this
    // call.
    recolourSentences(f.ws.sentences);
    if (ticked) {
        f.ws.sentences.setTicked(row, true);
        // Recoloured again after the tick, so the tick colour is in place before the grab.
        recolourSentences(f.ws.sentences);
    }
    // Set after the last recolour, so nothing paints over colour 0; the data expects a black
    // background for it.
    if (neverColoured)
        f.ws.sentences.setColour(row, 0);
    auto *view = f.control<SentenceListView>("lstSentence");
    QCOMPARE(backgroundAt(view, row), expected);

    // Text is black on coloured rows and white on a row never coloured; no check box is drawn.
    QCoreApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // Lightness runs from 0 (black) to 255. darkest starts at the top and brightest at the bottom,
    // so any pixel read moves them.
    int darkest = 255;
    int brightest = 0;
    // Only the row's first 40 pixels are scanned, where the text begins, so the text's own
    // lightness shows among the background pixels.
    for (int x = rect.left(); x < rect.left() + 40; ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const int l = image.pixelColor(x, y).lightness();
            darkest = qMin(darkest, l);
            brightest = qMax(brightest, l);
        }
    }
    // A coloured row passes when some pixel is darker than 80; a never-coloured row passes when
    // some pixel is lighter than 200, against its black background.
    if (neverColoured)
        QVERIFY2(brightest > 200, "white text on a row never coloured");
    else
        QVERIFY2(darkest < 80, "black text on a coloured row");
}

void TestListViews::currentRowWithFocus()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Focus only takes effect in an active window, so the window is activated before the focus
    // checks below.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    for (int i = 0; i < 3; ++i)
        f.ws.sentences.append(QStringLiteral("Row %1.").arg(i), QString());
    recolourSentences(f.ws.sentences);
    auto *view = f.control<SentenceListView>("lstSentence");
    f.ws.sentences.setCurrentRow(1);

    // With focus elsewhere, current row 1 must paint as a plain odd stripe (white), with no mark
    // of being current.
    f.control("txtSearchKeyword")->setFocus();
    QTRY_VERIFY(!view->hasFocus());
    QCOMPARE(backgroundAt(view, 1), QColor(255, 255, 255));

    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    // The Active group is read because the view now has focus in the active window, which is the
    // palette the delegate paints with.
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    // The grab may round a channel by one.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
               qAbs(a.blue() - b.blue()) <= 2;
    };
    // The current row shows as a frame in the highlight colour around a light blend of its own.
    const QColor plain = backgroundAt(view, 1);
    // The expected fill comes from the delegate's own currentRowColour, so the test checks that
    // the fill is painted, not how the blend is worked out.
    QVERIFY2(near(plain, SentenceRowDelegate::currentRowColour(Qt::white, highlight)),
             qPrintable(plain.name()));
    QCoreApplication::processEvents();
    const QRect rect = view->visualRect(view->model()->index(1, 0));
    // Sampled on the row's top pixel line, where the frame is drawn, still 4 pixels in from the
    // right edge.
    const QColor frame =
        view->viewport()->grab().toImage().pixelColor(view->viewport()->width() - 4, rect.top());
    QVERIFY2(near(frame, highlight), qPrintable(frame.name() + QLatin1Char(' ') + highlight.name()));
    // Row 0 is not current and keeps its even stripe.
    QCOMPARE(backgroundAt(view, 0), QColor(233, 235, 234));

    // Ticked (Space), the current row keeps the tick's colour, plainly apart from an unticked one.
    QTest::keyClick(view, Qt::Key_Space);
    // Space on the focused view ticks the current row (row 1).
    QVERIFY(f.ws.sentences.isTicked(1));
    const QColor tick(255, 229, 170);
    const QColor ticked = backgroundAt(view, 1);
    QVERIFY2(near(ticked, SentenceRowDelegate::currentRowColour(tick, highlight)), qPrintable(ticked.name()));
    // Sum of the three channel differences; 0 means equal colours.
    const auto distance = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    // The ticked current row must be nearer the tick colour than the highlight, so the tick still
    // shows through the current-row blend.
    QVERIFY2(distance(ticked, tick) < distance(ticked, highlight), qPrintable(ticked.name()));
    // A sum of more than 60 keeps a ticked current row plainly apart from an unticked one.
    QVERIFY2(distance(ticked, plain) > 60, qPrintable(ticked.name() + QLatin1Char(' ') + plain.name()));
}

void TestListViews::rowToolTipIsTheWholeSentence()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Markup and an ampersand check the escaping; the 400 extra characters make a line long enough
    // that the tool tip has to wrap.
    const QString sentence = QStringLiteral("Green tea <b>leaves</b> & more, ") + QString(400, u'x') + u'.';
    f.ws.sentences.append(sentence, QStringLiteral("http://a.example/"));
    auto *view = f.control<SentenceListView>("lstSentence");
    QCoreApplication::processEvents();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    // The local position is the row's centre in viewport coordinates; the global one is mapped
    // from it, as a real hover would give.
    QHelpEvent over(QEvent::ToolTip, row.center(), view->viewport()->mapToGlobal(row.center()));
    // Sent to the viewport, because that is the widget that receives tool-tip events over the
    // rows.
    QCoreApplication::sendEvent(view->viewport(), &over);
    QTRY_VERIFY(QToolTip::isVisible());
    // Rich text wraps the long line; the markup in the sentence shows as text.
    QCOMPARE(QToolTip::text(), SentenceRowDelegate::rowToolTip(sentence));
    // The escaped sentence must appear as it is, so "<b>" shows as text and not as bold.
    QVERIFY(QToolTip::text().contains(sentence.toHtmlEscaped()));
    QToolTip::hideText();

    // Below the rows, the list's own tool tip.
    const QPoint below(row.center().x(), row.bottom() + 20);
    // 20 pixels below the only row's bottom there is no row, so the view's own tool tip is shown.
    QHelpEvent empty(QEvent::ToolTip, below, view->viewport()->mapToGlobal(below));
    QCoreApplication::sendEvent(view->viewport(), &empty);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Click to Select / UnSelect"));
    QToolTip::hideText();
}

void TestListViews::textFollowsALargerDesktopFont_data()
{
    QTest::addColumn<qreal>("desktop");
    QTest::addColumn<qreal>("list");
    QTest::newRow("Qt's size without a desktop: the design size") << 9.0 << 8.25;
    QTest::newRow("smaller") << 7.0 << 8.25;
    QTest::newRow("larger") << 11.0 << 11.0;
    QTest::newRow("much larger") << 16.0 << 16.0;
}

void TestListViews::textFollowsALargerDesktopFont()
{
    QFETCH(qreal, desktop);
    QFETCH(qreal, list);
    // The cases show sizes 7 and 9 both giving 8.25 while 11 and 16 are kept as they are.
    QCOMPARE(SentenceListView::textPointSize(desktop), list);

    // The application font is changed only while the fixture is built and is restored right after,
    // so the view has to pick its size when it is constructed.
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSizeF(desktop);
    QApplication::setFont(font);
    WindowFixture f;
    // Restored before any check, so a failing comparison cannot leave the larger font for later
    // tests.
    QApplication::setFont(before);
    auto *view = f.control<SentenceListView>("lstSentence");
    QCOMPARE(view->font().pointSizeF(), list);
    // The rows are as high as the text.
    f.ws.sentences.append(QStringLiteral("Green tea."), QStringLiteral("http://a.example/"));
    // Shown only after the append, so the row's size is laid out under the view's final font.
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QCoreApplication::processEvents();
    // A row is exactly one line of the view's font high, with no padding.
    QCOMPARE(view->visualRect(view->model()->index(0, 0)).height(), QFontMetrics(view->font()).height());
}

void TestListViews::extentPointerAndToolTip()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto *view = f.control<SentenceListView>("lstSentence");
    // An empty list starts with "(Empty)" and an arrow pointer.
    QCOMPARE(view->toolTip(), QStringLiteral("(Empty)"));
    QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);

    // One append is enough to switch both the tool tip and the pointer, without any repaint or
    // event loop.
    f.ws.sentences.append(QStringLiteral("One."), QStringLiteral("http://a.example/"));
    QCOMPARE(view->toolTip(), QStringLiteral("Click to Select / UnSelect"));
    QCOMPARE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The scroll range plus the viewport width gives the content width, 3500 pixels here. QTRY
    // waits for the range to be updated after layout.
    QTRY_COMPARE(view->horizontalScrollBar()->maximum() + view->viewport()->width(), 3500);

    // A right press neither ticks nor moves the current row.
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, QPoint(5, 3));
    // The press at (5, 3) lands inside row 0, and the row is neither ticked nor made current.
    QVERIFY(!f.ws.sentences.isTicked(0));
    QCOMPARE(f.ws.sentences.currentRow(), -1);
    // The right press still opens the sentence menu.
    QTRY_VERIFY(f.window->sentenceMenu()->isVisible());
    const QList<QAction *> entries = f.window->sentenceMenu()->actions();
    // With nothing ticked and no current row, every entry apart from separators is disabled.
    for (QAction *a : entries)
        QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->text()));
    f.window->sentenceMenu()->hide();

    // Clearing goes back to the empty state's tool tip and pointer.
    f.ws.sentences.clear();
    QCOMPARE(view->toolTip(), QStringLiteral("(Empty)"));
    QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TestListViews::renameInPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");
    // A new name is stored, and no prompt is shown.
    QTest::newRow("new name") << QStringLiteral("Brewing") << QStringLiteral("Brewing") << QString();
    // Typing the row's own name is refused with the same message as a clash, so the check does not
    // leave out the row being renamed.
    QTest::newRow("own name") << QStringLiteral("History") << QStringLiteral("History")
                              << QStringLiteral("This subtopic already exists.");
    // Another row's name is refused and the old name stays.
    QTest::newRow("other's name") << QStringLiteral("Origins") << QStringLiteral("History")
                                  << QStringLiteral("This subtopic already exists.");
    // "origins" differs from "Origins" only in case and is accepted, so this rename check compares
    // case.
    QTest::newRow("differs in case") << QStringLiteral("origins") << QStringLiteral("origins") << QString();
    // Blanks only are refused with their own message and the old name is kept.
    QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("History")
                            << QStringLiteral("You cannot enter blank spaces.");
}

void TestListViews::renameInPlace()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Two rows: row 0 is renamed, and row 1 gives the name that clashes.
    f.ws.subtopics.append(QStringLiteral("History"));
    f.ws.subtopics.append(QStringLiteral("Origins"));
    auto *list = f.control<SubtopicListView>("lvSubTopicKeyword");
    // A hand pointer, because the list has entries.
    QCOMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);

    const QRect rect = list->visualRect(list->model()->index(0, 0));
    // A double-click on row 0 ("History") opens the in-place editor.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(list->isEditingName());
    QLineEdit *editor = list->nameEditor();
    // The editor starts with the old name, which is selected and deleted so only the typed text is
    // left.
    editor->selectAll();
    editor->del();
    QTest::keyClicks(editor, typed);
    // Return commits the edit and closes the editor, whether the name was kept or refused.
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!list->isEditingName());
    QCOMPARE(f.ws.subtopics.text(0), expected);
    // No message at all for an accepted name; exactly the one message otherwise.
    QCOMPARE(f.askedTexts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestListViews::rightPressOnEmptySubtopicList()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto *list = f.control<SubtopicListView>("lvSubTopicKeyword");
    // An empty list shows the arrow pointer.
    QCOMPARE(list->viewport()->cursor().shape(), Qt::ArrowCursor);
    // A press on the empty list still opens the subtopic menu.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QTRY_VERIFY(f.window->subtopicMenu()->isVisible());
    int commands = 0;
    for (QAction *a : f.window->subtopicMenu()->actions()) {
        // Separators are skipped, so only commands are counted and checked.
        if (a->isSeparator())
            continue;
        ++commands;
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    }
    // Three commands, and the loop above proved each of them disabled.
    QCOMPARE(commands, 3);
    f.window->subtopicMenu()->hide();
}

void TestListViews::contextMenusRunTheirCommands()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Three rows, each with its own URL, so "Select All" has more than one row to tick.
    for (int i = 0; i < 3; ++i)
        f.ws.sentences.append(QStringLiteral("Row %1.").arg(i), QStringLiteral("http://a.example/%1").arg(i));
    // Stripes are assigned before the clicks.
    recolourSentences(f.ws.sentences);
    auto *view = f.control<SentenceListView>("lstSentence");

    // With a current row and nothing ticked, only " Select All" is offered.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    // The first click ticked row 0 and this second one unticks it, leaving row 0 current and
    // nothing ticked.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    // The right press is at (5, 3), inside row 0.
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, QPoint(5, 3));
    QMenu *menu = f.window->sentenceMenu();
    QTRY_VERIFY(menu->isVisible());
    QStringList enabled;
    // Separators and disabled entries are left out, so the comparison below sees only what can be
    // run.
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->text();
    QCOMPARE(enabled, QStringList{QStringLiteral(" Select All")});
    // Triggers the first entry, the "Select All" command here, as a menu choice would.
    menu->actions().constFirst()->trigger();
    menu->hide();
    for (int i = 0; i < 3; ++i)
        QVERIFY(f.ws.sentences.isTicked(i));
    // The workspace flag is set as well as each row's tick.
    QVERIFY(f.ws.allSentencesTicked);

    // The preview's menu copies the article to the clipboard.
    f.ws.setArticle(QStringLiteral("Green tea."));
    // The menu is opened by emitting the preview's customContextMenuRequested signal directly, not
    // by a right click.
    auto *preview = f.control<QPlainTextEdit>("rtbTextPreview");
    emit preview->customContextMenuRequested(QPoint(5, 5));
    QMenu *previewMenu = f.window->previewMenu();
    QTRY_VERIFY(previewMenu->isVisible());
    QVERIFY(previewMenu->actions().constFirst()->isEnabled());
    previewMenu->actions().constFirst()->trigger();
    previewMenu->hide();
    // The article text goes to the system clipboard unchanged.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Green tea."));
    // The copy is confirmed with exactly one message.
    QCOMPARE(f.askedTexts(), QStringList{QStringLiteral("Text Preview is copied to clipboard.")});
}

void TestListViews::openedListHasSelectionAndBoxKeepsText()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The project file is written into the fixture's data folder before the open dialog is
    // scripted to return it.
    const QString path = f.data.filePath(QStringLiteral("opened.vlm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two subtopics, a keyword, two sentences with a URL each, and an empty last field.
    file.write(projectFileBytes(
        {QStringLiteral("Origins"), QStringLiteral("Harvest")}, QStringLiteral("tea"),
        {QStringLiteral("Tea came from China."), QStringLiteral("Leaves are picked.")},
        {QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/")}, QString()));
    file.close();
    auto *box = f.control<QLineEdit>("txtAddCustomSubTopic");
    // Text is typed before the open so that clearing the box can be seen.
    QTest::keyClicks(box, QStringLiteral("Brewing"));

    // Open clears the workspace, the custom-subtopic box with it, and selects the first entry.
    f.prompts.queueFileName(path);
    // The open takes the queued file name rather than showing a dialog.
    QTest::mouseClick(f.control("imgOpenProject"), Qt::LeftButton);
    // The subtopics come from the file, in file order.
    QCOMPARE(f.ws.subtopics.texts(), (QStringList{"Origins", "Harvest"}));
    QCOMPARE(box->text(), QString());
    auto *list = f.control<SubtopicListView>("lvSubTopicKeyword");
    // Row 0 is selected without any click on the list.
    QVERIFY(list->selectionModel()->isSelected(list->model()->index(0, 0)));

    // The subtopic commands are offered without a click on the list first.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(10, list->viewport()->height() - 4));
    // The press is 4 pixels above the viewport's bottom, below both rows, and no click on the list
    // comes first.
    QTRY_VERIFY(f.window->subtopicMenu()->isVisible());
    // Every command is enabled, because the open already selected a subtopic.
    for (QAction *a : f.window->subtopicMenu()->actions())
        QVERIFY2(a->isSeparator() || a->isEnabled(), qPrintable(a->text()));
    f.window->subtopicMenu()->hide();

    // A transfer goes under the first entry.
    auto *view = f.control<SentenceListView>("lstSentence");
    // A left click on row 1 ticks it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    QVERIFY(f.ws.sentences.isTicked(1));
    // Earlier prompts are cleared so that only the transfer's messages are checked.
    f.prompts.clearAsked();
    // The transfer uses the subtopic the open selected.
    QTest::mouseClick(f.control("imgtransferSelected"), Qt::LeftButton);
    QVERIFY2(!f.askedTexts().contains(QStringLiteral("You have not selected any Sub Topic.")),
             qPrintable(f.askedTexts().join(u'|')));
    // The sentence goes into the article under the "Origins" heading, with a CRLF blank line
    // between the two.
    QVERIFY2(f.ws.article.contains(QStringLiteral("Origins\r\n\r\nLeaves are picked.")),
             qPrintable(f.ws.article));

    // Rebuilding the list (many duplicates removed in one pass) leaves the box's text alone.
    QTest::keyClicks(box, QStringLiteral("Brewing"));
    // Forty lower-case copies of an existing name, all removed in the one pass below.
    for (int i = 0; i < 40; ++i)
        f.ws.subtopics.append(QStringLiteral("origins"));
    // The pass removes duplicates without regard to case, since "origins" goes and "Origins"
    // stays.
    RedundancyInListView(f.ws.subtopics);
    QCOMPARE(f.ws.subtopics.texts(), (QStringList{"Origins", "Harvest"}));
    // The rebuild must not touch the box, so the text typed before it is still there.
    QCOMPARE(box->text(), QStringLiteral("Brewing"));
    // Adding from the box appends its text as a new last subtopic.
    QTest::mouseClick(f.control("imgAddCustomSubTopic"), Qt::LeftButton);
    QCOMPARE(f.ws.subtopics.texts(), (QStringList{"Origins", "Harvest", "Brewing"}));
    // The box keeps its text after the add.
    QCOMPARE(box->text(), QStringLiteral("Brewing"));
}

// Creates the QApplication and runs every private slot of the class in turn.
QTEST_MAIN(TestListViews)
#include "tst_list_views.moc"
