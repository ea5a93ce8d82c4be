// The lists, text boxes and source label bound to the workspace, and their context menus.

#include "desktop_services.h"
#include "image_button.h"
#include "main_window.h"
#include "sentence_list_view.h"
#include "subtopic_list_view.h"

#include "shell/user_prompts.h"
#include "shell/web_links.h"
#include "store/project_commands.h"
#include "text/string_rules.h"
#include "workspace/article_preview.h"
#include "workspace/publishing.h"
#include "workspace/sentence_commands.h"
#include "workspace/subtopic_commands.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace velmora {

namespace {

// The preview keeps CR LF line ends in the workspace; the text box works with LF.
QString toBoxText(const QString &article)
{
    // Keeps the box text in LF form so that showArticle can compare it with the box's own text
    // without a difference that comes only from line ends.
    return crLfToLf(article);
}

// First folds every CR LF to LF, so that a line already ending in CR LF does not become CR CR LF,
// and then turns every LF into CR LF. For example, "a\r\nb\nc" becomes "a\nb\nc" and then
// "a\r\nb\r\nc". A lone CR is left as it is.
QString fromBoxText(const QString &text)
{
    QString article = text;
    article.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    article.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return article;
}

} // namespace

// Builds a fresh set of callbacks on each call. Every callback captures this, so a host must not
// be kept past the window's life. A run counts as in progress while m_run runs or while
// m_imgResearch is disabled. startResearch starts m_run only when it is idle, so a repeated call
// does nothing.
SubtopicHost MainWindow::subtopicHost()
{
    SubtopicHost host;
    host.isRunInProgress = [this] { return m_run->isRunning() || !m_imgResearch->isEnabled(); };
    host.promptSaveProject = [this] { return PromptSaveProject(m_ws, m_prompts); };
    host.newProject = [this] { newProjectCommand(m_ws); };
    host.startResearch = [this] {
        if (!m_run->isRunning())
            m_run->run();
    };
    return host;
}

void MainWindow::bindWorkspace()
{
    // Keyword box.
    connect(m_txtSearchKeyword, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The flag tells the keywordChanged handler that the change came from typing. That way the
        // workspace's value is not pushed back into the box while the user types in it.
        m_syncingKeyword = true;
        m_ws.setKeyword(text);
        m_syncingKeyword = false;
    });
    // The box is wired through textEdited, which a programmatic setText does not emit. Writing the
    // workspace value here therefore never loops back into setKeyword.
    connect(&m_ws, &Workspace::keywordChanged, this, [this] {
        if (!m_syncingKeyword && m_txtSearchKeyword->text() != m_ws.keyword)
            m_txtSearchKeyword->setText(m_ws.keyword);
    });
    // The connections catch only later changes, so the box takes the current keyword once here.
    // The same applies to the sentence box, the label and the preview below.
    m_txtSearchKeyword->setText(m_ws.keyword);

    // Full-sentence box, source label, article preview.
    connect(&m_ws, &Workspace::completeSentenceChanged, this,
            [this] { m_rtbCompleteSentence->setPlainText(m_ws.completeSentence); });
    m_rtbCompleteSentence->setPlainText(m_ws.completeSentence);
    connect(&m_ws, &Workspace::sourceLabelChanged, this, &MainWindow::showSourceLabel);
    showSourceLabel();
    connect(&m_ws, &Workspace::articleChanged, this, &MainWindow::showArticle);
    // textChanged fires for setPlainText as well as for typing. articleEdited relies on
    // m_syncingArticle to tell the two apart.
    connect(m_rtbTextPreview, &QPlainTextEdit::textChanged, this, &MainWindow::articleEdited);
    showArticle();

    // Custom-subtopic box: it keeps its text through every change of the list; only clearing
    // the workspace empties it.
    connect(m_txtAddCustomSubTopic, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_ws.setCustomSubtopic(text); });
    // The box is wired through textChanged, so this setText calls setCustomSubtopic again with the
    // same text. The inequality test is what stops that echo from going round again.
    connect(&m_ws, &Workspace::customSubtopicChanged, this, [this] {
        if (m_txtAddCustomSubTopic->text() != m_ws.customSubtopic)
            m_txtAddCustomSubTopic->setText(m_ws.customSubtopic);
    });
    m_txtAddCustomSubTopic->setText(m_ws.customSubtopic);

    // Sentence list.
    connect(m_lstSentence, &SentenceListView::contextMenuWanted, this, &MainWindow::sentenceContextMenu);
    // Each menu action is enabled or disabled just before the menu opens (see
    // sentenceContextMenu). The handlers themselves act on the workspace's current selection.
    connect(m_mnuPopUpSelectAll, &QAction::triggered, this, [this] { selectAllSentences(m_ws); });
    connect(m_mnuPopUpUnselectAll, &QAction::triggered, this, [this] { unselectAllSentences(m_ws); });
    connect(m_mnuPopUpDeleteSentence, &QAction::triggered, this,
            [this] { deleteSelectedSentences(m_ws, m_prompts); });
    connect(m_mnuPopUpCopyToSubTopic, &QAction::triggered, this, &MainWindow::transfer);

    // Subtopic list.
    m_lvSubTopicKeyword->setRenameCheck(
        [this](int row, const QString &text) { return renameSubtopic(m_ws, m_prompts, row, text); });
    // A new host is built for every click, so each call sees the run state as it is at that
    // moment.
    connect(m_lvSubTopicKeyword, &SubtopicListView::entryClicked, this,
            [this] { subtopicClicked(m_ws, subtopicHost()); });
    connect(m_lvSubTopicKeyword, &SubtopicListView::contextMenuWanted, this,
            &MainWindow::subtopicContextMenu);
    connect(m_mnuPopUp4NewSearch, &QAction::triggered, this,
            [this] { newSearchWithSelectedSubtopic(m_ws, subtopicHost()); });
    connect(m_mnuPopUp4FurtherSearch, &QAction::triggered, this,
            [this] { furtherSearchWithSelectedSubtopic(m_ws, subtopicHost()); });
    connect(m_mnuPopUp4Delete, &QAction::triggered, this, [this] { deleteSelectedSubtopic(m_ws); });

    // Preview.
    connect(m_rtbTextPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { previewContextMenu(m_rtbTextPreview->mapToGlobal(pos)); });
    // The preview menu's only action, copying through the publisher. It is enabled or disabled in
    // previewContextMenu.
    connect(m_mnuPopUp3CopyToClipBoard, &QAction::triggered, this,
            [this] { m_publisher->copyToClipboard(); });
}

// Returns at once when the article change comes from articleEdited, since the box already holds
// the user's text. It also returns when the box shows the same text, because setPlainText would
// reset the cursor and clear the undo history.
void MainWindow::showArticle()
{
    if (m_syncingArticle)
        return;
    const QString text = toBoxText(m_ws.article);
    if (m_rtbTextPreview->toPlainText() == text)
        return;
    // The flag makes articleEdited ignore the textChanged that setPlainText emits. Without it, the
    // converted text would be written back into the workspace.
    m_syncingArticle = true;
    m_rtbTextPreview->setPlainText(text);
    m_syncingArticle = false;
}

void MainWindow::articleEdited()
{
    if (m_syncingArticle)
        return;
    m_syncingArticle = true;
    // While the flag is set, an articleChanged raised by setArticle reaches showArticle and
    // returns there. The box is therefore not rewritten under the user's cursor.
    m_ws.setArticle(fromBoxText(m_rtbTextPreview->toPlainText()));
    m_syncingArticle = false;
}

void MainWindow::showSourceLabel()
{
    m_txtGetURLSentence->setText(m_ws.sourceLabel);
    m_txtGetURLSentence->setToolTip(m_ws.sourceLabelToolTip);
    // The hand cursor marks the label as clickable. The click itself is handled in eventFilter on
    // mouse release.
    m_txtGetURLSentence->setCursor(m_ws.sourceLabelHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MainWindow::sentenceContextMenu(const QPoint &globalPos)
{
    const SentenceMenuState state = EnableSentenceMenu(m_ws);
    m_mnuPopUpSelectAll->setEnabled(state.selectAll);
    m_mnuPopUpUnselectAll->setEnabled(state.unselectAll);
    m_mnuPopUpDeleteSentence->setEnabled(state.deleteSelected);
    m_mnuPopUpCopyToSubTopic->setEnabled(state.copyToViewText);
    // popup does not block. The enabled states set just above hold until the next time the menu
    // opens.
    m_mnuPopUp->popup(globalPos);
}

void MainWindow::subtopicContextMenu(const QPoint &globalPos)
{
    // While research runs, the subtopic menu does not open at all; it is not merely shown with its
    // actions disabled.
    if (subtopicHost().isRunInProgress())
        return;
    const SubtopicMenuState state = EnableSubTopicMenu(m_ws);
    m_mnuPopUp4NewSearch->setEnabled(state.newSearch);
    m_mnuPopUp4FurtherSearch->setEnabled(state.furtherSearch);
    m_mnuPopUp4Delete->setEnabled(state.deleteSelected);
    m_mnuPopUp4->popup(globalPos);
}

void MainWindow::previewContextMenu(const QPoint &globalPos)
{
    m_mnuPopUp3CopyToClipBoard->setEnabled(EnablePreviewMenu(m_ws));
    m_mnuPopUp3->popup(globalPos);
}

// Every Return or Enter is reported as handled, even one that is ignored, so the line edit never
// acts on it itself. All other keys pass through with handled left false. An empty keyword is
// ignored just like a locked box.
void MainWindow::keywordKeyPressed(QKeyEvent *event, bool *handled)
{
    *handled = false;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    *handled = true;
    // A locked box ignores Enter, which keeps a second run from starting.
    if (m_txtSearchKeyword->isReadOnly() || m_txtSearchKeyword->text().isEmpty())
        return;
    startResearch();
}

void MainWindow::setBoxFocusColour(QLineEdit *box, bool focused)
{
    QPalette palette = box->palette();
    // Pale yellow marks the box that has focus; white is the normal Base colour. Only that box's
    // own palette changes.
    palette.setColor(QPalette::Base, focused ? QColor(255, 255, 215) : QColor(255, 255, 255));
    box->setPalette(palette);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Title bar events go to titleBarEvent only while the title bar is enabled. Otherwise they
    // pass on untouched.
    if (watched == m_imgTitleBar) {
        if (!m_imgTitleBar->isEnabled())
            return false;
        return titleBarEvent(event);
    }
    if (watched == m_txtSearchKeyword || watched == m_txtAddCustomSubTopic) {
        // Only the keyword box and the custom-subtopic box reach this branch, and both are
        // QLineEdit, so the cast holds.
        auto *box = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::FocusIn)
            setBoxFocusColour(box, true);
        else if (event->type() == QEvent::FocusOut)
            setBoxFocusColour(box, false);
        else if (event->type() == QEvent::KeyPress && watched == m_txtSearchKeyword) {
            bool handled = false;
            keywordKeyPressed(static_cast<QKeyEvent *>(event), &handled);
            if (handled)
                return true;
        }
        // Returning false lets focus events and every unhandled key reach the box as usual.
        return false;
    }
    if (watched == m_rtbTextPreview) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // Leaving for the context menu is no change of focus.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Opening the preview's context menu moves focus with PopupFocusReason. Skipping that
            // reason keeps a right-click from recounting the words.
            if (reason != Qt::PopupFocusReason)
                WordCountPreviewArticle(m_ws);
        }
        return false;
    }
    if (watched == m_txtGetURLSentence) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // A demo page is a file of the demo folder; any other address must be a web one. When no
            // browser starts, a box gives the address to copy.
            if (isDemoPage(m_ws.sourceLabel)) {
                // The demo address is parsed in strict mode, so a malformed label gives an invalid
                // QUrl rather than a guessed one.
                openLink(
                    QUrl(m_ws.sourceLabel, QUrl::StrictMode),
                    [](const QUrl &url) { return openDemoPage(url.toString()); }, m_prompts);
            } else {
                openSourceLabel(m_ws, [this](const QString &address) {
                    openLink(
                        QUrl(address), [](const QUrl &url) { return openWebAddress(url.toString()); }, m_prompts);
                });
            }
            // The left-button release is consumed, so the label does no further handling of the
            // click.
            return true;
        }
        return false;
    }
    // Events for any other watched object fall through to the base class.
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
