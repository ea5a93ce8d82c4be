// Commands of the main window, the research run with its progress display, start-up and closing.

#include "desktop_services.h"
#include "image_button.h"
#include "main_window.h"
#include "search_complete_notice.h"
#include "search_service_dialog.h"
#include "sentence_list_view.h"
#include "subtopic_list_view.h"

#include "gateway/builtin_gateway.h"
#include "shell/error_log.h"
#include "shell/text_rules_setting.h"
#include "shell/user_prompts.h"
#include "shell/web_links.h"
#include "store/project_commands.h"
#include "store/project_file.h"
#include "store/session_recovery.h"
#include "text/heading_languages.h"
#include "workspace/article_preview.h"
#include "workspace/article_sources.h"
#include "workspace/publishing.h"
#include "workspace/subtopic_commands.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>

namespace velmora {

namespace {

// Milliseconds between ticks of the progress timer. At one step per tick, a jump from 0 to 100
// percent takes about 30 seconds to show on the bar.
constexpr int kProgressInterval = 300;
// The shorter tick used once the run's progress asks for the fast timer. At this interval the same
// 100 steps take about 8 seconds.
constexpr int kProgressIntervalFast = 80;

// The progress bar's colours: the bar and its background.
QString progressBarStyle(const QColor &bar, const QColor &background)
{
    // The %1 placeholder takes the background and %2 takes the chunk colour, so the arguments are
    // passed in the reverse of the function's parameter order. With no border, the chunk fills the
    // bar's whole rectangle.
    return QStringLiteral("QProgressBar { border: none; background: %1; }"
                          "QProgressBar::chunk { background: %2; }")
        .arg(background.name(), bar.name());
}

} // namespace

// The messages of a research run go to the window's prompts, except once the window is closing:
// a run ended for the close then finishes without a word (its default answers are taken).
class RunPrompts : public UserPrompts
{
public:
    // Holds a reference, not a copy, so the wrapped prompts must outlive this object. MainWindow
    // passes its own m_prompts, which the window itself holds by reference.
    explicit RunPrompts(UserPrompts &target) : m_target(target) {}
    // Only endRunForClose sets this, and nothing in the window clears it again. After a close has
    // begun, every later prompt of the run stays silent.
    void setQuiet(bool quiet) { m_quiet = quiet; }

    Answer ask(const QString &text, const QString &title, Icon icon, Buttons buttons) override
    {
        // When not quiet, every call goes straight through to the window's prompts with the same
        // arguments.
        if (!m_quiet)
            return m_target.ask(text, title, icon, buttons);
        // In quiet mode the default answer depends on the buttons offered. Ok or OkCancel gives
        // Ok, and any other set, such as a yes/no question, gives Yes. A run stopped for the close
        // therefore takes the affirmative path at every question.
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    QString openFileName(const QString &title, const QString &filter, const QString &start) override
    {
        // An empty name is the quiet answer, the same one a cancelled file dialog would give.
        return m_quiet ? QString() : m_target.openFileName(title, filter, start);
    }
    QString saveFileName(const QString &title, const QString &filter, const QString &start) override
    {
        return m_quiet ? QString() : m_target.saveFileName(title, filter, start);
    }

private:
    // The prompts that the run's messages are forwarded to when not quiet.
    UserPrompts &m_target;
    bool m_quiet = false;
};

MainWindow::MainWindow(Workspace &workspace, UserPrompts &prompts, const QString &dataFolder, QWidget *parent)
    : QWidget(parent), m_ws(workspace), m_prompts(prompts), m_dataFolder(dataFolder)
{
    // The wrapper must exist before the run because the run is built on a reference to it. Only
    // this wrapper, never m_prompts directly, lets endRunForClose silence the run later.
    m_runPrompts = std::make_unique<RunPrompts>(m_prompts);
    m_run = std::make_unique<ResearchRun>(m_ws, *m_runPrompts, m_dataFolder);
    m_run->setView(this);
    // The run asks through the window's own prompts when offering to save, not through the quiet
    // wrapper.
    m_run->setPromptSaveProject([this] { return PromptSaveProject(m_ws, m_prompts); });
    m_clipboard = std::make_unique<QtClipboard>();
    m_launcher = std::make_unique<ProgramLauncher>();
    m_publisher = std::make_unique<Publisher>(m_ws, m_prompts, *m_clipboard, *m_launcher);
    m_publisher->setDataFolder(m_dataFolder);
    // Parented to the window, so Qt deletes it with the window.
    m_launchFeedback = new LaunchFeedback(this);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    // The timer is set up here but only started by startProgressTimer. Each timeout calls
    // progressTick.
    m_timer1.setInterval(kProgressInterval);
    connect(&m_timer1, &QTimer::timeout, this, &MainWindow::progressTick);

    // Order matters: controls first, then menus, because connectCommands and setupHover look up
    // the buttons and menus these two create.
    buildControls();
    buildMenus();
    setupHover();
    bindWorkspace();
    connectCommands();
    // The notice has no parent, so it is a separate top-level window. The destructor deletes it,
    // and the close paths close it.
    m_notice = new SearchCompleteNotice(nullptr);
}

MainWindow::~MainWindow()
{
    // A run still under way stops; the run waits for its worker as it goes.
    endRunForClose(false);
    // The run is stopped first so that nothing reports to the notice while it goes away.
    delete m_notice;
}

void MainWindow::connectCommands()
{
    // Each file button hands the workspace and the window's prompts to a free command function.
    // The window keeps no project state of its own.
    connect(m_imgNewProject, &QAbstractButton::clicked, this, [this] { newProjectButton(m_ws, m_prompts); });
    connect(m_imgOpenProject, &QAbstractButton::clicked, this,
            [this] { openProjectCommand(m_ws, m_prompts); });
    connect(m_imgSaveProject, &QAbstractButton::clicked, this,
            [this] { saveProjectCommand(m_ws, m_prompts); });
    connect(m_imgHelp, &QAbstractButton::clicked, this, [this] { openWebLink(QStringLiteral("help")); });
    connect(m_imgWWWWebsite, &QAbstractButton::clicked, this,
            [this] { openWebLink(QStringLiteral("homepage")); });
    connect(m_imgOnlineSupport, &QAbstractButton::clicked, this,
            [this] { openWebLink(QStringLiteral("support")); });
    connect(m_imgResearch, &QAbstractButton::clicked, this, &MainWindow::startResearch);
    connect(m_imgAddCustomSubTopic, &QAbstractButton::clicked, this,
            [this] { addCustomSubtopic(m_ws, m_txtAddCustomSubTopic->text()); });
    connect(m_imgtransferSelected, &QAbstractButton::clicked, this, &MainWindow::transfer);
    // While the program that gets the article starts, the pointer shows that something happens.
    connect(m_imgPublishToWord, &QAbstractButton::clicked, this, [this] {
        // The publish functions return whether a program was started. The busy pointer shows only
        // on success, so a failed or cancelled publish leaves the pointer as it was.
        if (m_publisher->publishToWord())
            m_launchFeedback->start();
    });
    connect(m_imgPublishToNotepad, &QAbstractButton::clicked, this, [this] {
        if (m_publisher->publishToNotepad())
            m_launchFeedback->start();
    });
    connect(m_imgPublishToWordpad, &QAbstractButton::clicked, this, [this] {
        if (m_publisher->publishToWordpad())
            m_launchFeedback->start();
    });
    connect(m_imgCopyToClipBoard, &QAbstractButton::clicked, this,
            [this] { m_publisher->copyToClipboard(); });
    connect(m_imgCrossButton, &QAbstractButton::clicked, this, &MainWindow::closeWithButton);

    // m_optionActions maps each menu action to its item, as filled by buildMenus. Each action gets
    // its own lambda holding a copy of the item.
    for (auto it = m_optionActions.cbegin(); it != m_optionActions.cend(); ++it) {
        const OptionsMenu::Item item = it.value();
        connect(it.key(), &QAction::triggered, this, [this, item] {
            // After the click changes the option state, syncOptionMenus re-ticks every action from
            // that state and copies the options into the workspace. The menu therefore always
            // shows what m_options holds, not just what Qt's action group toggled.
            m_options.click(item);
            syncOptionMenus();
        });
    }

    // "Search Service..." sits under the number of results, the other search option, and has a
    // shortcut of its own.
    m_mnuOptionsNumberOfResults->addSeparator();
    // Adding this here puts "Original Text Rules" between the separator and "Search Service...".
    // It is the only place it is added.
    addTextRulesOption();
    m_mnuSearchService = m_mnuOptionsNumberOfResults->addAction(QStringLiteral(" Search Service..."));
    m_mnuSearchService->setObjectName(QStringLiteral("mnuSearchService"));
    m_mnuSearchService->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    m_mnuSearchService->setShortcutContext(Qt::WindowShortcut);
    // Added to the window as well as the menu, because the menu only pops up on demand. Without
    // this the shortcut would fire only while the menu is open.
    addAction(m_mnuSearchService);
    connect(m_mnuSearchService, &QAction::triggered, this, &MainWindow::openSearchServiceDialog);

    m_mnuOptionsNumberOfResults->addSeparator();
    m_mnuPublishWithSources = m_mnuOptionsNumberOfResults->addAction(QStringLiteral(" Publish with Sources"));
    m_mnuPublishWithSources->setObjectName(QStringLiteral("mnuPublishWithSources"));
    m_mnuPublishWithSources->setCheckable(true);
    // The tick shows the workspace's value as it is now. load() sets both again once the saved
    // value has been read.
    m_mnuPublishWithSources->setChecked(m_ws.publishWithSources);
    connect(m_mnuPublishWithSources, &QAction::triggered, this, [this](bool on) {
        // The workspace changes even if saving fails, so the choice holds for this session either
        // way.
        m_ws.publishWithSources = on;
        QString error;
        // The empty path argument is passed as is to the save function, which decides where to
        // write.
        if (!savePublishWithSources(on, QString(), &error))
            m_prompts.inform(QStringLiteral("Publish with Sources could not be saved: %1").arg(error), QString(),
                             UserPrompts::Icon::Critical);
    });

    // Esc is bound at window level but starts disabled. LockAllControl enables it only while
    // controls are locked for a run.
    m_stopResearch = new QAction(QStringLiteral("Stop the search"), this);
    m_stopResearch->setObjectName(QStringLiteral("stopResearch"));
    m_stopResearch->setShortcut(QKeySequence(Qt::Key_Escape));
    m_stopResearch->setShortcutContext(Qt::WindowShortcut);
    m_stopResearch->setEnabled(false);
    addAction(m_stopResearch);
    connect(m_stopResearch, &QAction::triggered, this, &MainWindow::stopResearch);

    // Connected after the prompts and gateway are wired, so researchFinished sees them when a run
    // ends.
    connect(m_run.get(), &ResearchRun::finished, this, &MainWindow::researchFinished);
}

void MainWindow::addTextRulesOption()
{
    m_mnuOriginalTextRules = m_mnuOptionsNumberOfResults->addAction(QStringLiteral(" Original Text Rules"));
    m_mnuOriginalTextRules->setObjectName(QStringLiteral("mnuOriginalTextRules"));
    m_mnuOriginalTextRules->setCheckable(true);
    // The saved rules are handed to the run at once, so even the first run uses them, before any
    // menu click.
    const TextRules rules = loadTextRules();
    m_mnuOriginalTextRules->setChecked(rules == TextRules::Original);
    m_run->setTextRules(rules);
    connect(m_mnuOriginalTextRules, &QAction::triggered, this, [this](bool original) {
        // Unchecking means TodaysWeb; only these two rule sets are offered.
        const TextRules chosen = original ? TextRules::Original : TextRules::TodaysWeb;
        m_run->setTextRules(chosen);
        QString error;
        if (!saveTextRules(chosen, QString(), &error))
            m_prompts.inform(QStringLiteral("The text rules could not be saved: %1").arg(error), QString(),
                             UserPrompts::Icon::Critical);
    });
}

void MainWindow::load()
{
    // The taskbar title is the hidden label's caption.
    setWindowTitle(m_lblFormCaptionForTaskbar->text());
    // The choice saved at the last close wins; English and Maximum fill what the file leaves open.
    // A settings file refused unread leaves the defaults and a line in the error log.
    QString settingsProblem;
    // m_options is filled before syncOptionMenus below, which pushes these values into the menus
    // and the workspace.
    loadStartupOptions(m_options, m_dataFolder, &settingsProblem);
    if (!settingsProblem.isEmpty())
        WriteLogEntry(settingsProblem, QStringLiteral("Start-up"), m_dataFolder);
    // The bar is blue on a white background.
    m_progressBar1->setStyleSheet(progressBarStyle(QColor(0, 102, 179), QColor(255, 255, 255)));
    // Ticks the menus from the loaded options and copies them into the workspace. If a gateway is
    // already set, it also gets the heading language.
    syncOptionMenus();
    m_ws.publishWithSources = loadPublishWithSources();
    m_mnuPublishWithSources->setChecked(m_ws.publishWithSources);

    // The window is centred on the primary screen's available area, taskbars excluded. For
    // example, a 1920x1040 area centred at (960,520) with an 800x600 window puts its top-left at
    // (560,220). Without a primary screen the window keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    m_txtSearchKeyword->setFocus(Qt::OtherFocusReason);
}

void MainWindow::syncOptionMenus()
{
    // Both directions use the same map: the action is the key and the option item is the value.
    for (auto it = m_optionActions.cbegin(); it != m_optionActions.cend(); ++it)
        it.key()->setChecked(m_options.isChecked(it.value()));
    m_ws.options = m_options.options();
    // Only a built-in gateway takes a heading language; with none set, the options only reach the
    // workspace.
    if (m_gateway)
        m_gateway->setHeadingLanguage(headingLanguageName(m_ws.options.language));
}

void MainWindow::setBuiltinGateway(std::shared_ptr<gateway::BuiltinGateway> gateway,
                                   const gateway::SearchChoice &choice)
{
    // The gateway may be null. The run is then given null too, and syncOptionMenus and the dialog
    // code skip gateway calls.
    m_gateway = std::move(gateway);
    m_searchChoice = choice;
    // The new gateway gets the current language at once rather than waiting for the next option
    // change.
    if (m_gateway)
        m_gateway->setHeadingLanguage(headingLanguageName(m_ws.options.language));
    m_run->setSearchGateway(m_gateway);
}

void MainWindow::openSearchServiceDialog()
{
    // The shortcut action is disabled during a run, but this check also refuses the dialog if it
    // is opened some other way while running.
    if (m_run->isRunning())
        return;
    // The dialog starts from the choice now in memory and the current language's name. It is
    // modal, so exec() blocks until it is accepted or rejected.
    SearchServiceDialog dialog(m_searchChoice, headingLanguageName(m_ws.options.language), this);
    dialog.setKeyStore(m_apiKeys);
    dialog.setTestQuery(m_ws.keyword);
    if (dialog.exec() != QDialog::Accepted) {
        // A forgotten key is gone at once, also for the searches of this session.
        if (dialog.keyForgotten() && !m_searchChoice.braveKey.isEmpty()) {
            m_searchChoice.braveKey.clear();
            if (m_gateway)
                m_gateway->setChoice(m_searchChoice);
        }
        return;
    }
    const gateway::SearchChoice choice = dialog.choice();
    QString error;
    // The choice is saved before anything in memory changes. If the save fails, the old choice and
    // gateway stay as they were.
    if (!choice.save(QString(), &error)) {
        m_prompts.inform(QStringLiteral("The search service could not be saved: %1").arg(error), QString(),
                         UserPrompts::Icon::Critical);
        return;
    }
    m_searchChoice = choice;
    // With no built-in gateway, the choice is saved for later but nothing uses it now. The message
    // names the settings file's path in native separators.
    if (!m_gateway) {
        m_prompts.inform(QStringLiteral("The search service was saved. Research goes on using the search "
                                        "endpoints named in the [Services] group of %1 until they are "
                                        "removed from it.")
                             .arg(QDir::toNativeSeparators(ServiceSettings::defaultIniPath())));
        return;
    }
    m_gateway->setChoice(choice);
}

void MainWindow::stopResearch()
{
    // Stopping is asked only of a running run, so pressing Esc with nothing running does nothing.
    if (m_run->isRunning())
        m_run->stop();
}

void MainWindow::researchFinished(const ResearchOutcome &outcome)
{
    // The reason a search failed is on screen with "Zero Result Found..."; it goes to the log too.
    if (outcome.end != ResearchOutcome::End::Completed || outcome.searchFailure.isEmpty())
        return;
    // The log names the chosen backend when a built-in gateway is in use. Otherwise it names the
    // services.ini file, whose endpoints the run uses.
    const QString service = m_gateway ? m_searchChoice.backend : QStringLiteral("services.ini");
    WriteLogEntry(QStringLiteral("Search service (%1): %2").arg(service, outcome.searchFailure),
                  QStringLiteral("Research"), m_dataFolder);
}

void MainWindow::openWebLink(const QString &page)
{
    // The installed manual (no redirect host in the build) or the web site's redirect page; when
    // no browser starts, the writer gets the address to copy.
    openLink(
        webLinkTarget(page),
        [](const QUrl &target) {
            // Local files, such as an installed manual, open through Qt's desktop services. Any
            // other address goes to openWebAddress as a string. The boolean each returns tells
            // openLink whether a browser started.
            return target.isLocalFile() ? QDesktopServices::openUrl(target)
                                        : openWebAddress(target.toString());
        },
        m_prompts);
}

void MainWindow::transfer()
{
    transferSelectedSentences(m_ws, m_prompts);
}

void MainWindow::startResearch()
{
    // Only one run at a time: a request while one is under way is refused.
    if (m_run->isRunning())
        return;
    m_run->start();
}

void MainWindow::LockAllControl(bool lock)
{
    // Every button that could change the workspace or the window during a run, apart from the
    // caption's minimise and close. The title bar is included, so it stops moving the window.
    const QList<ImageButton *> buttons = {
        m_imgResearch,
        m_imgAddCustomSubTopic,
        m_imgtransferSelected,
        m_imgPublishToWord,
        m_imgPublishToNotepad,
        m_imgPublishToWordpad,
        m_imgCopyToClipBoard,
        m_imgNewProject,
        m_imgOpenProject,
        m_imgSaveProject,
        m_imgHelp,
        m_imgSelectLanguages,
        m_imgSentencesPerSearch,
        m_imgMinMaxButton,
        m_imgTitleBar,
    };
    for (ImageButton *button : buttons)
        button->setEnabled(!lock);
    // The text boxes become read-only rather than disabled, so they keep their look and text.
    m_txtSearchKeyword->setReadOnly(lock);
    m_txtAddCustomSubTopic->setReadOnly(lock);
    m_rtbTextPreview->setReadOnly(lock);
    m_lstSentence->setEnabled(!lock);
    // The hidden menus: file commands (their shortcuts) and the two option submenus.
    for (QAction *action : std::as_const(m_fileActions))
        action->setEnabled(!lock);
    m_mnuOptionsLanguage->setEnabled(!lock);
    m_mnuOptionsNumberOfResults->setEnabled(!lock);
    m_mnuSearchService->setEnabled(!lock);
    m_imgViewText->setEnabled(!lock);
    // While a run is under way, Esc stops it; the disabled Research button says so.
    m_stopResearch->setEnabled(lock);
    m_imgResearch->setToolTip(QString::fromLatin1(lock ? kResearchRunningToolTip : kResearchToolTip));
    // Clears a manual title-bar drag in progress, so the window stops following the pointer once
    // locked.
    if (lock)
        m_manualDrag = false;
}

void MainWindow::progressTick()
{
    // The run's progress is read on every tick rather than pushed, so the bar only changes at the
    // timer's pace.
    const FetchProgress &progress = m_run->progress();
    // While the search request waits, the bar runs as busy; it counts pages from 0 once they begin.
    const bool busy = progress.searching();
    // A range of 0 to 0 is Qt's busy indicator, so maximum()==0 tells which mode the bar is in
    // now. The range and value are reset only when the mode changes, so an ongoing count is never
    // restarted on each tick.
    if (busy != (m_progressBar1->maximum() == 0)) {
        m_progressBar1->setRange(0, busy ? 0 : 100);
        m_progressBar1->setValue(0);
    }
    if (busy)
        return;
    // Switches to the fast tick once, the first time progress asks for it, even when the timer was
    // started slow.
    if (progress.fastTimer() && m_timer1.interval() != kProgressIntervalFast)
        m_timer1.setInterval(kProgressIntervalFast);
    const int percent = progress.percentDone();
    int value = m_progressBar1->value();
    // The bar moves at most one percent per tick toward the run's figure and never goes back. With
    // percentDone at 40 and the bar at 10, it takes 30 ticks: 9 seconds at 300 ms, or 2.4 seconds
    // at 80 ms.
    if (percent > value && value < 100) {
        ++value;
        m_progressBar1->setValue(value);
        m_lblProgressBar->setText(QStringLiteral("Searching... %1% Completed...").arg(value));
    }
    // Checked after the step, so the tick that reaches 100 replaces the "100% Completed" text at
    // once.
    if (m_progressBar1->value() == 100)
        m_lblProgressBar->setText(QStringLiteral("Completed, Please Wait..."));
}

void MainWindow::setProgressVisible(bool visible)
{
    if (visible) {
        // A shown bar starts in the mode that fits the run's current stage, at value 0, so a
        // previous run's count never carries over.
        const bool busy = m_run->progress().searching();
        m_progressBar1->setRange(0, busy ? 0 : 100);
        m_progressBar1->setValue(0);
    }
    // The frame, the bar and the status label show and hide together. The progress text label
    // below the bar is not part of this.
    m_shapeProgressBar->setVisible(visible);
    m_progressBar1->setVisible(visible);
    m_lblProgressBarStatus->setVisible(visible);
}

void MainWindow::setProgressText(const QString &text)
{
    m_lblProgressBar->setText(text);
}

void MainWindow::startProgressTimer()
{
    // The interval is chosen before starting so the first tick already comes at the right pace.
    if (m_run->progress().fastTimer())
        m_timer1.setInterval(kProgressIntervalFast);
    m_timer1.start();
}

void MainWindow::stopProgressTimer()
{
    m_timer1.stop();
}

void MainWindow::showCompletionNotice(const QString &text)
{
    if (!m_notice)
        return;
    // The notice rests above the window's buttons that it would otherwise cover.
    QList<QRect> buttons;
    // Only a visible, non-minimised window gives button positions. Otherwise the notice gets an
    // empty list and nothing to keep clear of.
    if (isVisible() && !isMinimized()) {
        for (const ImageButton *button : findChildren<ImageButton *>(Qt::FindDirectChildrenOnly)) {
            // Only visible buttons that take focus count. Decorative pictures, which are created
            // without focus, such as the title bar or background, are left out.
            if (button->isVisible() && button->focusPolicy() != Qt::NoFocus)
                buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        }
    }
    m_notice->showNotice(text, buttons);
}

void MainWindow::setResearchPicture(const QString &file)
{
    m_imgResearch->showPicture(file);
}

void MainWindow::setResearchEnabled(bool enabled)
{
    m_imgResearch->setEnabled(enabled);
}

void MainWindow::focusKeyword()
{
    m_txtSearchKeyword->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::confirmClose()
{
    // Cancel at the save question keeps the window open with the workspace unchanged.
    if (m_ws.sentences.count() > 0 && !PromptSaveProject(m_ws, m_prompts))
        return false;
    // Options are saved only on a confirmed close. A refused close leaves the settings file
    // untouched.
    SaveSettings(m_options, m_dataFolder);
    return true;
}

void MainWindow::endRunForClose(bool wait)
{
    // Nothing to do without a run or when it has already ended, which makes repeated calls
    // harmless.
    if (!m_run || !m_run->isRunning())
        return;
    // Silenced before stopping, so any question the stop raises gets its default answer instead of
    // a dialog over a closing window.
    m_runPrompts->setQuiet(true);
    m_run->stop();
    if (!wait)
        return;
    // The skipped downloads end quickly; the run then finishes with what it has.
    QEventLoop loop;
    // The connection is made before isRunning is checked, so a finish between the two still ends
    // the loop. If the run has already finished, the loop is never entered. User input is kept out
    // so that no click reaches the window while it waits.
    connect(m_run.get(), &ResearchRun::finished, &loop, &QEventLoop::quit);
    if (m_run->isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool MainWindow::closeWithButton()
{
    // A second call after a confirmed close returns at once, without asking again.
    if (m_closingForGood)
        return true;
    if (!confirmClose())
        return false;
    // Set before close(), so the closeEvent that close() sends takes the plain accept path and
    // does not ask a second time.
    m_closingForGood = true;
    endRunForClose(true);
    if (m_notice)
        m_notice->close();
    close();
    // Emitted once per window, because every later path returns early on m_closingForGood.
    emit closedForGood();
    return true;
}

QString MainWindow::recoveryFilePath() const
{
    return velmora::recoveryFilePath(m_dataFolder);
}

void MainWindow::offerRecoveredWork()
{
    velmora::offerRecoveredWork(m_ws, m_prompts, m_dataFolder);
}

void MainWindow::sessionEnding()
{
    // Returns if a close already happened or the session end is already being handled.
    if (m_closingForGood || m_sessionEnding)
        return;
    m_sessionEnding = true;
    // The run is stopped without waiting for it.
    endRunForClose(false);
    // No question and no settings; sentences the writer has not saved are kept aside.
    keepWorkForRecovery(m_ws, m_dataFolder);
    // Set before close(), so closeEvent accepts without the save question or SaveSettings.
    m_closingForGood = true;
    if (m_notice)
        m_notice->close();
    close();
    emit closedForGood();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closingForGood) {
        // A close asked for by the window manager (a keyboard shortcut, the taskbar) is the
        // user's own: it goes the close button's way, so nothing is lost unconfirmed.
        if (!confirmClose()) {
            // Ignoring the event keeps the window open, and m_closingForGood stays false so a
            // later close can ask again.
            event->ignore();
            return;
        }
        m_closingForGood = true;
        // Waits for the run here, just as closeWithButton does, before the window accepts the
        // close.
        endRunForClose(true);
        if (m_notice)
            m_notice->close();
        event->accept();
        emit closedForGood();
        return;
    }
    // Reached from close() after closeWithButton or sessionEnding, which have done the confirming
    // already.
    event->accept();
}

void MainWindow::activateFromOtherInstance()
{
    if (isMinimized() || !isVisible()) {
        // Restores into the layout the window last had, using the flag rather than the window's
        // state, because a minimised or hidden window does not report being maximised.
        if (m_layoutMaximized)
            showMaximized();
        else
            showNormal();
    }
    raise();
    // Raised and activated in every case, even when the window was already showing.
    activateWindow();
}

} // namespace velmora
