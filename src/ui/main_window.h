#pragma once

#include "gateway/search_choice.h"
#include "research/research_run.h"
#include "search_complete_notice.h"
#include "shell/api_key_store.h"
#include "store/settings.h"
#include "workspace/subtopic_commands.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;

namespace velmora {

namespace gateway {
class BuiltinGateway;
}

class ImageButton;
class LaunchFeedback;
class Publisher;
class RunPrompts;
class QtClipboard;
class ProgramLauncher;

class SentenceListView;
class SubtopicListView;
class UserPrompts;
class Workspace;

// The Research button's tooltip, and the one it shows while a run is under way.
inline constexpr const char *kResearchToolTip = "Click to Search the entered Keyword...";
inline constexpr const char *kResearchRunningToolTip = "Searching... Press Esc to stop the search.";

// The main window `Velmora`: borderless and white, drawn from picture files, with the keyword
// box, the subtopic and sentence lists, the full-sentence box, the article preview and the
// publishing buttons. It binds widgets to the workspace and hands every command to the core.
//
// The class is split by concern: main_window_layout.cpp builds the controls and applies the two
// layouts, main_window_hover.cpp runs the title bar, the caption buttons and the hover pictures,
// main_window_lists.cpp binds the lists, boxes and their menus, main_window_commands.cpp runs
// the commands, the research run with its progress display, start-up and closing.
class MainWindow : public QWidget, private ResearchView
{
    Q_OBJECT
public:
    // `dataFolder` is the application folder (Settings.xml, the page folder, errorLog.txt).
    MainWindow(Workspace &workspace, UserPrompts &prompts, const QString &dataFolder,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // The Load handler: taskbar title, settings, progress-bar colours, start-up options.
    void load();

    // Switches between the normal and the maximised window and applies the matching layout.
    void ToggleWindowLayout();
    bool layoutMaximized() const { return m_layoutMaximized; }

    // Disables (true) or enables again (false) the controls that could start other work.
    void LockAllControl(bool lock);

    // The close button: the save question when the sentence list has rows (Cancel keeps the
    // window open), Settings.xml, then the window closes. Returns whether it closed.
    bool closeWithButton();

    // Whether the hover picture of a button (by control name) is showing.
    bool hoverFlag(const QString &buttonName) const;

    // One tick of the progress timer `Timer1`.
    void progressTick();

    Workspace &workspace() { return m_ws; }
    ResearchRun &researchRun() { return *m_run; }
    OptionsMenu &optionsMenu() { return m_options; }
    SearchCompleteNotice *completionNotice() const { return m_notice; }
    QTimer &progressTimer() { return m_timer1; }
    Publisher &publisher() { return *m_publisher; }
    // The busy pointer shown while a program that publishing started comes up.
    LaunchFeedback *launchFeedback() const { return m_launchFeedback; }
    QMenu *languageMenu() const { return m_mnuOptionsLanguage; }
    QMenu *resultsMenu() const { return m_mnuOptionsNumberOfResults; }
    QMenu *sentenceMenu() const { return m_mnuPopUp; }
    QMenu *previewMenu() const { return m_mnuPopUp3; }
    QMenu *subtopicMenu() const { return m_mnuPopUp4; }
    QString dataFolder() const { return m_dataFolder; }

    // The desktop session is ending: the window closes without the save question and without
    // writing Settings.xml; a workspace with sentences is kept in a recovery file.
    void sessionEnding();
    // Where a workspace is kept when the session ends with sentences in the list.
    QString recoveryFilePath() const;
    // At start-up: when the last session ended with sentences kept aside, offers to open them.
    // The file is then moved aside (never deleted), so the offer is made once.
    void offerRecoveredWork();

    // Restores a minimised window and brings it to the front (a second start asked for it).
    void activateFromOtherInstance();

    // The built-in search gateway, called in process (null when services.ini names endpoints of
    // its own), and its back end's choice. The window keeps its Wikipedia edition in step with
    // the heading language, applies the "Search Service..." dialog's choice to it and logs why a
    // run's search got no answer.
    void setBuiltinGateway(std::shared_ptr<gateway::BuiltinGateway> gateway, const gateway::SearchChoice &choice);
    gateway::SearchChoice searchChoice() const { return m_searchChoice; }
    // Where the Search Service dialog keeps and forgets API keys (none: keys live as long as the
    // window).
    void setApiKeyStore(std::shared_ptr<ApiKeyStore> keys) { m_apiKeys = std::move(keys); }
    // "Search Service...": the dialog that picks the search back end; OK saves the choice to
    // services.ini and applies it.
    void openSearchServiceDialog();
    QAction *searchServiceAction() const { return m_mnuSearchService; }
    // "Publish with Sources" (under "Search Service..."): ticked, publishing adds the article's
    // sources; the choice is saved to services.ini at once.
    QAction *publishWithSourcesAction() const { return m_mnuPublishWithSources; }
    // "Original Text Rules": ticked, research follows the original text rules instead of today's
    // web rules; the choice is kept in services.ini ([Research] OriginalRules).
    QAction *originalTextRulesAction() const { return m_mnuOriginalTextRules; }
    // Esc while a run is under way: the downloads not yet done are skipped.
    QAction *stopResearchAction() const { return m_stopResearch; }

signals:
    // The window was closed by the user (close button) or by the session.
    void closedForGood();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // main_window_layout.cpp
    void buildControls();
    void buildMenus();
    ImageButton *imageButton(const QString &name, const QString &accessibleName, bool focusable,
                             const QString &picture = QString(), const QString &hoverPicture = QString());
    QLabel *label(const QString &name, const QString &text, bool bold);
    QFrame *blackFrame(const QString &name);
    void applyToolTips();
    // The window's first layout, and the normal (false) or maximised (true) layout that a switch
    // gives; both from one table of places, one row a control.
    void applyStartLayout();
    void applyLayout(bool maximised);
    void findPlacedControls();
    void placeProgressText();

    // main_window_hover.cpp
    void setupHover();
    void hoverOver(ImageButton *button);
    void restoreAllExceptCaption();
    void restoreCaptionButtons();
    void restoreMenuButtons();
    void minMaxClicked();
    // Flips LayoutMaximized, with the pictures of the min/max button that go with it.
    void flipLayoutMaximized();
    bool titleBarEvent(QEvent *event);
    void popUpUnder(QMenu *menu, QWidget *button);

    // main_window_lists.cpp
    void bindWorkspace();
    void showArticle();
    void articleEdited();
    void showSourceLabel();
    void sentenceContextMenu(const QPoint &globalPos);
    void subtopicContextMenu(const QPoint &globalPos);
    void previewContextMenu(const QPoint &globalPos);
    void keywordKeyPressed(QKeyEvent *event, bool *handled);
    void setBoxFocusColour(QLineEdit *box, bool focused);
    SubtopicHost subtopicHost();

    // main_window_commands.cpp
    void connectCommands();
    void addTextRulesOption();
    bool confirmClose();
    void startResearch();
    void syncOptionMenus();
    void openWebLink(const QString &page);
    void transfer();
    void researchFinished(const ResearchOutcome &outcome);
    void stopResearch();
    // Closing: a run under way is stopped and ended quietly (no messages of its own).
    void endRunForClose(bool wait);

    // ResearchView
    void lockControls(bool lock) override { LockAllControl(lock); }
    void setProgressVisible(bool visible) override;
    void setProgressText(const QString &text) override;
    void startProgressTimer() override;
    void stopProgressTimer() override;
    void showCompletionNotice(const QString &text) override;
    void setResearchPicture(const QString &file) override;
    void setResearchEnabled(bool enabled) override;
    void clearResearchHover() override;
    void focusKeyword() override;

    Workspace &m_ws;
    UserPrompts &m_prompts;
    QString m_dataFolder;
    OptionsMenu m_options;
    std::unique_ptr<RunPrompts> m_runPrompts; // the run's messages, silenced while closing
    std::unique_ptr<ResearchRun> m_run;
    std::unique_ptr<QtClipboard> m_clipboard;
    std::unique_ptr<ProgramLauncher> m_launcher;
    std::unique_ptr<Publisher> m_publisher;
    LaunchFeedback *m_launchFeedback = nullptr;
    QTimer m_timer1;

    bool m_layoutMaximized = false;
    bool m_closingForGood = false;
    bool m_sessionEnding = false;
    bool m_syncingArticle = false;
    bool m_syncingKeyword = false;
    QPoint m_dragOffset;
    bool m_manualDrag = false;
    QPoint m_titlePressAt; // global pointer position of a press on the title bar
    bool m_titlePressed = false;
    QRect m_normalGeometry; // where the window was before it was maximised

    // Controls, by their names in the window's design.
    QLabel *m_lblFormCaptionForTaskbar = nullptr;
    ImageButton *m_imgTitleBar = nullptr;
    ImageButton *m_imgTitleBarLogo = nullptr;
    QLabel *m_lblLabelTitleBar = nullptr;
    ImageButton *m_imgMinimizeButton = nullptr;
    ImageButton *m_imgMinMaxButton = nullptr;
    ImageButton *m_imgCrossButton = nullptr;
    ImageButton *m_imgSWLogo = nullptr;
    ImageButton *m_imgWWWWebsite = nullptr;
    ImageButton *m_imgOnlineSupport = nullptr;
    ImageButton *m_imgMenuBar = nullptr;
    ImageButton *m_imgNewProject = nullptr;
    ImageButton *m_imgOpenProject = nullptr;
    ImageButton *m_imgSaveProject = nullptr;
    ImageButton *m_imgHelp = nullptr;
    ImageButton *m_imgSelectLanguages = nullptr;
    ImageButton *m_imgSentencesPerSearch = nullptr;
    QLabel *m_lblEnterKeyword = nullptr;
    QLineEdit *m_txtSearchKeyword = nullptr;
    ImageButton *m_imgResearch = nullptr;
    ImageButton *m_imgStop = nullptr;
    QLabel *m_lblProgressBarStatus = nullptr;
    QFrame *m_shapeProgressBar = nullptr;
    QProgressBar *m_progressBar1 = nullptr;
    QLabel *m_lblProgressBar = nullptr;
    ImageButton *m_imgBackGround = nullptr;
    ImageButton *m_imgTopicsForArticle = nullptr;
    QFrame *m_shapelvSubTopicKeyword = nullptr;
    SubtopicListView *m_lvSubTopicKeyword = nullptr;
    ImageButton *m_imgSentencesOnTopic = nullptr;
    SentenceListView *m_lstSentence = nullptr;
    ImageButton *m_imgFullSentence = nullptr;
    QFrame *m_shapeFullSentence = nullptr;
    QPlainTextEdit *m_rtbCompleteSentence = nullptr;
    ImageButton *m_imgtransferSelected = nullptr;
    QLabel *m_lblMoveSelectedSentences = nullptr;
    ImageButton *m_imgViewText = nullptr;
    QFrame *m_shapeSStab = nullptr;
    QPlainTextEdit *m_rtbTextPreview = nullptr;
    QLabel *m_lblAddACustomTopic = nullptr;
    QLineEdit *m_txtAddCustomSubTopic = nullptr;
    ImageButton *m_imgAddCustomSubTopic = nullptr;
    QLabel *m_lblSourceUrl = nullptr;
    QLabel *m_txtGetURLSentence = nullptr;
    ImageButton *m_imgPublishToWord = nullptr;
    ImageButton *m_imgPublishToNotepad = nullptr;
    ImageButton *m_imgPublishToWordpad = nullptr;
    ImageButton *m_imgCopyToClipBoard = nullptr;

    // Menus: the two option submenus popped up by the menu bar, the context menus of the
    // sentence list, the preview and the subtopic list, and the file commands' shortcuts.
    QMenu *m_mnuOptionsLanguage = nullptr;
    QMenu *m_mnuOptionsNumberOfResults = nullptr;
    QHash<QAction *, OptionsMenu::Item> m_optionActions;
    QMenu *m_mnuPopUp = nullptr;
    QAction *m_mnuPopUpSelectAll = nullptr;
    QAction *m_mnuPopUpUnselectAll = nullptr;
    QAction *m_mnuPopUpDeleteSentence = nullptr;
    QAction *m_mnuPopUpCopyToSubTopic = nullptr;
    QMenu *m_mnuPopUp3 = nullptr;
    QAction *m_mnuPopUp3CopyToClipBoard = nullptr;
    QMenu *m_mnuPopUp4 = nullptr;
    QAction *m_mnuPopUp4NewSearch = nullptr;
    QAction *m_mnuPopUp4FurtherSearch = nullptr;
    QAction *m_mnuPopUp4Delete = nullptr;
    QList<QAction *> m_fileActions;            // New, Open, Save (Ctrl+N, Ctrl+O, Ctrl+S)
    QAction *m_mnuSearchService = nullptr;     // in the number-of-results menu, Ctrl+Shift+F
    QAction *m_mnuOriginalTextRules = nullptr; // in the number-of-results menu, above it
    QAction *m_mnuPublishWithSources = nullptr;
    QAction *m_stopResearch = nullptr;         // Esc during a run

    std::shared_ptr<gateway::BuiltinGateway> m_gateway;
    gateway::SearchChoice m_searchChoice;
    std::shared_ptr<ApiKeyStore> m_apiKeys;

    QList<QWidget *> m_placed; // the controls of the layout table, row by row
    QList<ImageButton *> m_publishButtons;
    QList<ImageButton *> m_menuButtons;
    QList<ImageButton *> m_captionButtons;

    QPointer<SearchCompleteNotice> m_notice;
};

} // namespace velmora
