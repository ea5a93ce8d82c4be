// The main window's controls, their start layout and the two layouts of ToggleWindowLayout.

#include "image_button.h"
#include "main_window.h"
#include "search_complete_notice.h"
#include "sentence_list_view.h"
#include "subtopic_list_view.h"
#include "twips.h"

#include "workspace/workspace.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace velmora {

namespace {

// Verdana is asked for first, with DejaVu Sans as the fallback family where Verdana is not
// installed.
QFont verdana(qreal pointSize, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

ImageButton *MainWindow::imageButton(const QString &name, const QString &accessibleName, bool focusable,
                                     const QString &picture, const QString &hoverPicture)
{
    // The button is parented to the window, so findChildren with FindDirectChildrenOnly in the
    // hover and layout code finds it.
    auto *button = new ImageButton(name, accessibleName, focusable, this);
    button->setPictures(picture, hoverPicture);
    // Shows the normal picture at once. An empty picture name is passed on as is.
    button->showPicture(picture);
    return button;
}

QLabel *MainWindow::label(const QString &name, const QString &text, bool bold)
{
    auto *lbl = new QLabel(text, this);
    lbl->setObjectName(name);
    lbl->setFont(verdana(8.25, bold));
    // Translucent so the labels show the background picture behind them.
    lbl->setAttribute(Qt::WA_TranslucentBackground);
    return lbl;
}

QFrame *MainWindow::blackFrame(const QString &name)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    // A plain box draws its line in the WindowText colour, so this makes the frame a one-pixel
    // black line whatever the style's palette.
    palette.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    return frame;
}

void MainWindow::buildControls()
{
    setObjectName(QStringLiteral("Velmora"));
    // Frameless: the window draws its own title bar and caption buttons, and moving, minimising
    // and closing go through them.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFont(verdana(8.25));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // Mouse tracking lets mouseMoveEvent see moves without a pressed button, which is what
    // restores hover pictures over the bare window.
    setMouseTracking(true);
    resize(twips(14280), twips(9690));

    // The hidden label whose caption is the window's taskbar title.
    m_lblFormCaptionForTaskbar =
        label(QStringLiteral("lblFormCaptionForTaskbar"), QStringLiteral("Velmora 3.0"), false);
    // Never shown. Only its text is read in load() for the window title.
    m_lblFormCaptionForTaskbar->hide();

    // Title bar with its logo, caption and the three caption buttons.
    m_imgTitleBar = imageButton(QStringLiteral("imgTitleBar"), QStringLiteral("Title bar"), false,
                                QStringLiteral("title_bar.gif"));
    m_imgTitleBar->setStretched(true);
    // The window filters the title bar's events, which is how presses and drags on it can move the
    // frameless window.
    m_imgTitleBar->installEventFilter(this);
    // Locked during a run, the title bar stops moving the window but keeps its look.
    m_imgTitleBar->setFadesWhenDisabled(false);
    m_imgTitleBarLogo = imageButton(QStringLiteral("imgTitleBarLogo"), QStringLiteral("Velmora"), false,
                                    QStringLiteral("title_logo.gif"));
    m_imgTitleBarLogo->setStretched(true);
    // The logo lets the mouse through, so presses on it reach the title bar and drag the window
    // too.
    m_imgTitleBarLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblLabelTitleBar = label(QStringLiteral("lblLabelTitleBar"), QStringLiteral("Velmora 3.0"), true);
    {
        // The system's colour of inactive caption text, as it shows on the blue title bar.
        QPalette p = m_lblLabelTitleBar->palette();
        // The label is transparent to the mouse, for the same reason as the logo.
        p.setColor(QPalette::WindowText, QColor(216, 228, 248));
        m_lblLabelTitleBar->setPalette(p);
        m_lblLabelTitleBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_imgMinimizeButton = imageButton(QStringLiteral("imgMinimizeButton"), QStringLiteral("Minimise"), true,
                                      QStringLiteral("min_btn.gif"), QStringLiteral("min_btn_ovr.gif"));
    m_imgMinMaxButton = imageButton(QStringLiteral("imgMinMaxButton"), QStringLiteral("Switch layout"), true,
                                    QStringLiteral("max_btn.gif"), QStringLiteral("max_btn_ovr.gif"));
    m_imgCrossButton = imageButton(QStringLiteral("imgCrossButton"), QStringLiteral("Close"), true,
                                   QStringLiteral("cross_btn.gif"), QStringLiteral("cross_btn_ovr.gif"));

    m_imgSWLogo = imageButton(QStringLiteral("imgSWLogo"), QStringLiteral("Velmora"), false,
                              QStringLiteral("sw_logo.gif"));
    m_imgWWWWebsite = imageButton(QStringLiteral("imgWWWWebsite"), QStringLiteral("Web site"), true,
                                  QStringLiteral("www_website.gif"), QStringLiteral("www_website_ovr.gif"));
    m_imgOnlineSupport =
        imageButton(QStringLiteral("imgOnlineSupport"), QStringLiteral("Online support"), true,
                    QStringLiteral("online_support.gif"), QStringLiteral("online_support_ovr.gif"));

    // Menu bar.
    m_imgMenuBar = imageButton(QStringLiteral("imgMenuBar"), QStringLiteral("Menu bar"), false);
    m_imgNewProject = imageButton(QStringLiteral("imgNewProject"), QStringLiteral("New Project"), true,
                                  QStringLiteral("new_project.gif"), QStringLiteral("new_project_ovr.gif"));
    m_imgOpenProject =
        imageButton(QStringLiteral("imgOpenProject"), QStringLiteral("Open Project"), true,
                    QStringLiteral("open_project.gif"), QStringLiteral("open_project_ovr.gif"));
    m_imgSaveProject =
        imageButton(QStringLiteral("imgSaveProject"), QStringLiteral("Save Project"), true,
                    QStringLiteral("save_project.gif"), QStringLiteral("save_project_ovr.gif"));
    m_imgHelp = imageButton(QStringLiteral("imgHelp"), QStringLiteral("Help"), true,
                            QStringLiteral("help.gif"), QStringLiteral("help_ovr.gif"));
    m_imgSelectLanguages =
        imageButton(QStringLiteral("imgSelectLanguages"), QStringLiteral("Select language"), true,
                    QStringLiteral("select_lang.gif"), QStringLiteral("select_lang_ovr.gif"));
    m_imgSentencesPerSearch =
        imageButton(QStringLiteral("imgSentencesPerSearch"), QStringLiteral("Sentences per search"), true,
                    QStringLiteral("sentence_per_search.gif"), QStringLiteral("sentence_per_search_ovr.gif"));

    // Keyword row and progress display.
    m_lblEnterKeyword = label(QStringLiteral("lblEnterKeyword"), QStringLiteral("Search Keyword: "), true);
    m_txtSearchKeyword = new QLineEdit(this);
    m_txtSearchKeyword->setObjectName(QStringLiteral("txtSearchKeyword"));
    m_txtSearchKeyword->setAccessibleName(QStringLiteral("Search Keyword"));
    m_txtSearchKeyword->setFrame(false);
    m_txtSearchKeyword->installEventFilter(this);
    m_imgResearch = imageButton(QStringLiteral("imgResearch"), QStringLiteral("Research"), true,
                                QString::fromLatin1(kResearchPicture));
    m_imgResearch->setPictures(QString::fromLatin1(kResearchPicture),
                               QString::fromLatin1(kResearchPictureHover),
                               QString::fromLatin1(kResearchPictureDisabled));
    m_imgResearch->setToolTip(QString::fromLatin1(kResearchToolTip));
    m_imgStop = imageButton(QStringLiteral("imgStop"), QStringLiteral("Stop"), true,
                            QStringLiteral("stop_search_btn.gif"), QStringLiteral("stop_search_btn_ovr.gif"));
    m_imgStop->setToolTip(QStringLiteral("Click to Stop the Search..."));
    // The Stop button is created hidden. It is placed by the layout table and, in the code shown,
    // nothing shows it.
    m_imgStop->hide();

    m_lblProgressBarStatus =
        label(QStringLiteral("lblProgressBarStatus"), QStringLiteral("Search Status"), true);
    // The progress display stays hidden until setProgressVisible shows it. The text label under
    // the bar is left visible but empty.
    m_lblProgressBarStatus->hide();
    m_shapeProgressBar = blackFrame(QStringLiteral("shapeProgressBar"));
    m_shapeProgressBar->hide();
    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    m_progressBar1->setTextVisible(false);
    m_progressBar1->hide();
    // The bar moves one step per tick, too little for QProgressBar to repaint by itself; a
    // sibling's repaint of one row would otherwise count as the bar's and leave it empty.
    connect(m_progressBar1, &QProgressBar::valueChanged, m_progressBar1, qOverload<>(&QWidget::update));
    m_lblProgressBar = label(QStringLiteral("lblProgressBar"), QString(), false);
    m_lblProgressBar->setFont(verdana(6.75));

    // Work area.
    m_imgBackGround = imageButton(QStringLiteral("ImgBackGround"), QStringLiteral("Background"), false,
                                  QStringLiteral("background.gif"));
    // The background stretches with the window in the maximised layout.
    m_imgBackGround->setGrowable(true);
    m_imgTopicsForArticle =
        imageButton(QStringLiteral("imgTopicsForArticle"), QStringLiteral("Topics for the article"), false,
                    QStringLiteral("topics_for_article.gif"));
    m_shapelvSubTopicKeyword = blackFrame(QStringLiteral("shapelvSubTopicKeyword"));
    // The list views take a pointer to the workspace and read its data themselves.
    m_lvSubTopicKeyword = new SubtopicListView(&m_ws, this);
    m_imgSentencesOnTopic =
        imageButton(QStringLiteral("imgSentencesOnTopic"), QStringLiteral("Sentences on the topic"), false,
                    QStringLiteral("sentences_on_topic.gif"));
    m_lstSentence = new SentenceListView(&m_ws, this);
    m_lstSentence->followDesktopFontSize();
    m_imgFullSentence = imageButton(QStringLiteral("imgFullSentence"), QStringLiteral("Full sentence"), false,
                                    QStringLiteral("full_sentence.gif"));
    m_shapeFullSentence = blackFrame(QStringLiteral("shapeFullSentence"));
    m_rtbCompleteSentence = new QPlainTextEdit(this);
    m_rtbCompleteSentence->setObjectName(QStringLiteral("rtbCompleteSentence"));
    m_rtbCompleteSentence->setAccessibleName(QStringLiteral("Full sentence"));
    m_rtbCompleteSentence->setFrameShape(QFrame::NoFrame);
    m_rtbCompleteSentence->setReadOnly(true);
    m_rtbCompleteSentence->setTabChangesFocus(true);

    m_imgtransferSelected =
        imageButton(QStringLiteral("imgtransferSelected"), QStringLiteral("Move Selected Sentences"), true,
                    QStringLiteral("middle_arrow.gif"), QStringLiteral("middle_arrow_ovr.gif"));
    m_imgtransferSelected->setToolTip(QStringLiteral("Click to transfer selected sentence..."));
    m_lblMoveSelectedSentences =
        label(QStringLiteral("lblMoveSelectedSentences"), QStringLiteral("Move Selected Sentences"), true);
    m_lblMoveSelectedSentences->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lblMoveSelectedSentences->setWordWrap(true);

    m_imgViewText = imageButton(QStringLiteral("imgViewText"), QStringLiteral("View text"), false);
    m_shapeSStab = blackFrame(QStringLiteral("shapeSStab"));
    m_rtbTextPreview = new QPlainTextEdit(this);
    m_rtbTextPreview->setObjectName(QStringLiteral("rtbTextPreview"));
    m_rtbTextPreview->setAccessibleName(QStringLiteral("Article"));
    m_rtbTextPreview->setFrameShape(QFrame::NoFrame);
    m_rtbTextPreview->setTabChangesFocus(true);
    // Custom context menu: right-clicks emit a signal instead of showing Qt's default edit menu.
    m_rtbTextPreview->setContextMenuPolicy(Qt::CustomContextMenu);
    m_rtbTextPreview->installEventFilter(this);

    m_lblAddACustomTopic =
        label(QStringLiteral("lblAddACustomTopic"), QStringLiteral("Add a Custom Topic"), true);
    m_txtAddCustomSubTopic = new QLineEdit(this);
    m_txtAddCustomSubTopic->setObjectName(QStringLiteral("txtAddCustomSubTopic"));
    m_txtAddCustomSubTopic->setAccessibleName(QStringLiteral("Add a Custom Topic"));
    m_txtAddCustomSubTopic->installEventFilter(this);
    m_imgAddCustomSubTopic =
        imageButton(QStringLiteral("imgAddCustomSubTopic"), QStringLiteral("Add custom subtopic"), true,
                    QStringLiteral("add_btn.gif"), QStringLiteral("add_btn_ovr.gif"));
    m_imgAddCustomSubTopic->setToolTip(QStringLiteral("Click to add custom subtopic..."));
    m_lblSourceUrl = label(QStringLiteral("lblSourceUrl"), QStringLiteral("Source URL:"), true);
    {
        QPalette p = m_lblSourceUrl->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        m_lblSourceUrl->setPalette(p);
    }
    m_txtGetURLSentence = label(QStringLiteral("txtGetURLSentence"), QString(), false);
    {
        QFont f = verdana(8.25);
        f.setUnderline(true);
        m_txtGetURLSentence->setFont(f);
        QPalette p = m_txtGetURLSentence->palette();
        // The source address is drawn in the palette's highlight colour and underlined. Plain text
        // format keeps any markup in an address from being rendered.
        p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::Highlight));
        m_txtGetURLSentence->setPalette(p);
        m_txtGetURLSentence->setWordWrap(true);
        m_txtGetURLSentence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_txtGetURLSentence->setTextFormat(Qt::PlainText);
        m_txtGetURLSentence->installEventFilter(this);
    }

    m_imgPublishToWord =
        imageButton(QStringLiteral("imgPublishToWord"), QStringLiteral("Publish to a word processor"), true);
    m_imgPublishToWord->setToolTip(QStringLiteral("Click to Publish to Word..."));
    m_imgPublishToNotepad =
        imageButton(QStringLiteral("imgPublishToNotepad"), QStringLiteral("Publish to a text editor"), true);
    m_imgPublishToNotepad->setToolTip(QStringLiteral("Click to Publish to NotePad..."));
    m_imgPublishToWordpad = imageButton(QStringLiteral("imgPublishToWordpad"),
                                        QStringLiteral("Publish to a rich-text editor"), true);
    m_imgPublishToWordpad->setToolTip(QStringLiteral("Click to Publish to WordPad..."));
    m_imgCopyToClipBoard =
        imageButton(QStringLiteral("imgCopyToClipBoard"), QStringLiteral("Copy to the clipboard"), true);
    m_imgCopyToClipBoard->setToolTip(QStringLiteral("Click to Copy to ClipBoard..."));

    // Pointer moves over the background restore the other buttons' pictures.
    m_imgBackGround->lower();
    // The pictures that grow with a larger maximised window.
    for (ImageButton *growable :
         {m_imgMenuBar, m_imgTopicsForArticle, m_imgSentencesOnTopic, m_imgFullSentence, m_imgViewText})
        growable->setGrowable(true);
    // Used by hoverOver: hovering one publish button restores the other three.
    m_publishButtons = {m_imgPublishToWord, m_imgPublishToNotepad, m_imgPublishToWordpad,
                        m_imgCopyToClipBoard};
    m_menuButtons = {m_imgNewProject, m_imgOpenProject,     m_imgSaveProject,
                     m_imgHelp,       m_imgSelectLanguages, m_imgSentencesPerSearch};
    // The caption buttons keep their hover picture when the pointer moves over the background;
    // only the title bar restores them.
    m_captionButtons = {m_imgCrossButton, m_imgMinimizeButton, m_imgMinMaxButton};

    // Keyboard order: the keyword box first, then the work area, then menu bar and caption.
    const QList<QWidget *> tabOrder = {
        m_txtSearchKeyword,
        m_imgResearch,
        m_lvSubTopicKeyword,
        m_lstSentence,
        m_rtbCompleteSentence,
        m_imgtransferSelected,
        m_rtbTextPreview,
        m_txtAddCustomSubTopic,
        m_imgAddCustomSubTopic,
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
        m_imgWWWWebsite,
        m_imgOnlineSupport,
        m_imgMinimizeButton,
        m_imgMinMaxButton,
        m_imgCrossButton,
    };
    // Chains each neighbouring pair: 24 controls give 23 setTabOrder calls, from the keyword box
    // to the close button.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Tool tips go on before the layout. Layout changes only geometry and pictures, so the order
    // between these two is free. The layout must come after every named control above exists.
    applyToolTips();
    applyStartLayout();
}

void MainWindow::applyToolTips()
{
    // Controls without a tool tip of their own say what they do and which key does it too.
    const auto keys = [](const QKeySequence &sequence) {
        // NativeText formats the key for the platform. On most desktops New turns into "
        // (Ctrl+N)".
        return QStringLiteral(" (") + sequence.toString(QKeySequence::NativeText) + QLatin1Char(')');
    };
    // Set after the constructors above, so these replace any tip a control set itself. The
    // Research, transfer, add and publish buttons keep their own tips because they are not listed
    // here.
    const std::pair<QWidget *, QString> tips[] = {
        {m_imgNewProject, QStringLiteral("New Project") + keys(QKeySequence::New)},
        {m_imgOpenProject, QStringLiteral("Open Project") + keys(QKeySequence::Open)},
        {m_imgSaveProject, QStringLiteral("Save Project") + keys(QKeySequence::Save)},
        {m_imgHelp, QStringLiteral("Help: the Velmora manual")},
        {m_imgSelectLanguages, QStringLiteral("Language of the standard subtopics")},
        {m_imgSentencesPerSearch, QStringLiteral("Sentences per Search, and Search Service...") +
                                      keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F))},
        {m_imgWWWWebsite, QStringLiteral("Website")},
        {m_imgOnlineSupport, QStringLiteral("Online Support")},
        {m_imgMinimizeButton, QStringLiteral("Minimise")},
        {m_imgMinMaxButton,
         QStringLiteral("Switch between the normal and the large layout (double-click on the "
                        "title bar)")},
        {m_imgCrossButton, QStringLiteral("Close") + keys(QKeySequence(Qt::ALT | Qt::Key_F4))},
        {m_txtSearchKeyword, QStringLiteral("Search Keyword: Enter researches it")},
        {m_lvSubTopicKeyword, QStringLiteral("Click a subtopic to tick its sentences; F2 renames it")},
        {m_rtbCompleteSentence, QStringLiteral("The ticked sentence in full")},
        {m_rtbTextPreview,
         QStringLiteral("The article: edit it here, then publish it with the buttons below")},
        {m_txtAddCustomSubTopic, QStringLiteral("Add a Custom Topic: type it, then click the + button")},
    };
    // Pairs are unpacked by structured binding, and each control gets its text.
    for (const auto &[control, tip] : tips)
        control->setToolTip(tip);
}

void MainWindow::buildMenus()
{
    m_mnuOptionsLanguage = new QMenu(QStringLiteral(" Language"), this);
    m_mnuOptionsLanguage->setObjectName(QStringLiteral("mnuOptionsLanguage"));
    m_mnuOptionsNumberOfResults = new QMenu(QStringLiteral(" Number Of Results"), this);
    m_mnuOptionsNumberOfResults->setObjectName(QStringLiteral("mnuOptionsNumberOfResults"));
    const OptionsMenu::Item languages[] = {
        OptionsMenu::Item::English,   OptionsMenu::Item::Spanish,    OptionsMenu::Item::German,
        OptionsMenu::Item::French,    OptionsMenu::Item::Italian,    OptionsMenu::Item::Portuguese,
        OptionsMenu::Item::Dutch,     OptionsMenu::Item::Indonesian, OptionsMenu::Item::Finnish,
        OptionsMenu::Item::Norwegian,
    };
    // Each submenu is one exclusive choice: radio marks rather than tick boxes.
    auto *languageGroup = new QActionGroup(m_mnuOptionsLanguage);
    // Exclusive groups make Qt untick the previous language or result count when another is
    // picked. syncOptionMenus then re-ticks them from m_options anyway.
    languageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (OptionsMenu::Item item : languages) {
        QAction *action = m_mnuOptionsLanguage->addAction(OptionsMenu::caption(item));
        action->setCheckable(true);
        action->setActionGroup(languageGroup);
        // The map is the only link from an action to its option item. connectCommands and
        // syncOptionMenus both walk it.
        m_optionActions.insert(action, item);
    }
    // Three result counts: 50, 100 and maximum.
    const OptionsMenu::Item results[] = {OptionsMenu::Item::Results50, OptionsMenu::Item::Results100,
                                         OptionsMenu::Item::ResultsMaximum};
    auto *resultsGroup = new QActionGroup(m_mnuOptionsNumberOfResults);
    resultsGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (OptionsMenu::Item item : results) {
        QAction *action = m_mnuOptionsNumberOfResults->addAction(OptionsMenu::caption(item));
        action->setCheckable(true);
        action->setActionGroup(resultsGroup);
        m_optionActions.insert(action, item);
    }

    // The three context menus are built here and only their actions are kept.
    m_mnuPopUp = new QMenu(this);
    m_mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    m_mnuPopUpSelectAll = m_mnuPopUp->addAction(QStringLiteral(" Select All"));
    m_mnuPopUpUnselectAll = m_mnuPopUp->addAction(QStringLiteral(" Unselect All"));
    m_mnuPopUp->addSeparator();
    m_mnuPopUpDeleteSentence = m_mnuPopUp->addAction(QStringLiteral(" Delete Selected Sentences"));
    m_mnuPopUp->addSeparator();
    m_mnuPopUpCopyToSubTopic = m_mnuPopUp->addAction(QStringLiteral(" Copy Selected To View Text"));

    m_mnuPopUp3 = new QMenu(this);
    m_mnuPopUp3->setObjectName(QStringLiteral("mnuPopUp3"));
    m_mnuPopUp3CopyToClipBoard = m_mnuPopUp3->addAction(QStringLiteral(" Copy To ClipBoard"));

    m_mnuPopUp4 = new QMenu(this);
    m_mnuPopUp4->setObjectName(QStringLiteral("mnuPopUp4"));
    m_mnuPopUp4NewSearch = m_mnuPopUp4->addAction(QStringLiteral(" New Search With Selected Sub Topic"));
    m_mnuPopUp4FurtherSearch =
        m_mnuPopUp4->addAction(QStringLiteral(" Further Search With Selected Sub Topic"));
    m_mnuPopUp4->addSeparator();
    m_mnuPopUp4Delete = m_mnuPopUp4->addAction(QStringLiteral(" Delete Selected Sub Topic"));

    // The file commands are reached from the keyboard too.
    const std::pair<QKeySequence::StandardKey, ImageButton *> fileKeys[] = {
        {QKeySequence::New, m_imgNewProject},
        {QKeySequence::Open, m_imgOpenProject},
        {QKeySequence::Save, m_imgSaveProject},
    };
    for (const auto &[key, button] : fileKeys) {
        auto *action = new QAction(button->accessibleName(), this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // A structured binding cannot be captured by a lambda before C++20, so the button is
        // copied into a plain variable first.
        ImageButton *target = button;
        connect(action, &QAction::triggered, this, [target] {
            // The shortcut clicks the button only while it is enabled. A locked button ignores the
            // key even if the action is triggered.
            if (target->isEnabled())
                target->click();
        });
        addAction(action);
        // Kept so that LockAllControl can disable these shortcuts during a run.
        m_fileActions.append(action);
    }
}

namespace {

// What a control of the maximised layout gains on a screen larger than 1024x768, in pixels.
// The work area's three columns share the extra width (subtopics a quarter, sentences and
// preview the rest in equal parts); the sentence list takes two thirds of the extra height,
// the full-sentence box the remaining third. The publishing buttons spread along the grown
// preview.
enum class Grow : unsigned char {
    // The zero value, so a Placement's grow entries left out of an initialiser mean no growth.
    None,
    Width,         // the whole extra width
    Height,        // the whole extra height
    Subtopics,     // the subtopic column's share of the width
    Sentences,     // the sentence column's share
    Preview,       // the preview column's share
    SentenceList,  // the sentence list's share of the height
    FullSentence,  // the full-sentence box's share
    PreviewLeft,   // the preview column's move to the right (subtopics and sentences)
    PublishSecond, // the preview column's move plus a third of its growth
    PublishThird,  // ... plus two thirds
    PreviewRight,  // ... plus all of it
};

struct Growth
{
    // dx and dy are the full extra width and height. The other fields are their shares, filled by
    // growthFor.
    int dx = 0, dy = 0;
    int subtopics = 0, sentences = 0, preview = 0;
    int sentenceList = 0, fullSentence = 0;

    // Maps a Grow value to pixels, so a table row can name its growth without carrying numbers.
    // For 1280x1024 this gives subtopics 64, sentences 96 and preview 96. PublishSecond is then
    // 64+96+32=192 and PublishThird 64+96+64=224.
    int operator()(Grow grow) const
    {
        switch (grow) {
        case Grow::None:
            return 0;
        case Grow::Width:
            return dx;
        case Grow::Height:
            return dy;
        case Grow::Subtopics:
            return subtopics;
        case Grow::Sentences:
            return sentences;
        case Grow::Preview:
            return preview;
        case Grow::SentenceList:
            return sentenceList;
        case Grow::FullSentence:
            return fullSentence;
        case Grow::PreviewLeft:
            // The preview column starts right of the subtopic and sentence columns, so it moves by
            // both of their growths.
            return subtopics + sentences;
        case Grow::PublishSecond:
            return subtopics + sentences + preview / 3;
        case Grow::PublishThird:
            return subtopics + sentences + preview * 2 / 3;
        case Grow::PreviewRight:
            return subtopics + sentences + preview;
        }
        // Only reached for a value outside the enum, which then adds nothing.
        return 0;
    }
};

// The maximised layout's positions are made for a 1024x768 screen.
const QSize kMaximisedBase(1024, 768);

Growth growthFor(const QSize &window)
{
    Growth g;
    // Clamped at zero, so a window smaller than 1024x768 gets no growth and no shrinking; the
    // maximised positions stay as they are.
    g.dx = qMax(0, window.width() - kMaximisedBase.width());
    g.dy = qMax(0, window.height() - kMaximisedBase.height());
    // Integer division. Rounding leftovers go to the preview, so the three shares always add up to
    // dx exactly. For a 1366-wide window, dx=342 gives subtopics 85, sentences (342-85)/2=128 and
    // preview 342-85-128=129.
    g.subtopics = g.dx / 4;
    g.sentences = (g.dx - g.subtopics) / 2;
    g.preview = g.dx - g.subtopics - g.sentences;
    // Likewise for the height: dy=256 gives the list 170 and the full sentence 86, which add back
    // up to 256.
    g.sentenceList = g.dy * 2 / 3;
    g.fullSentence = g.dy - g.sentenceList;
    return g;
}

struct TwipsRect
{
    // Left, top, width and height in twips. place() converts them to pixels.
    int left, top, width, height;
};

// One control of the window: its place in the normal layout and in the maximised one (twips),
// what it gains on a larger screen (left, top, width, height), and for a control sized by its
// picture, the pictures of the two layouts (normal and under the pointer).
struct Placement
{
    // The control's object name, which findPlacedControls looks up among the window's direct
    // children.
    const char *control;
    TwipsRect normal;
    TwipsRect maximised;
    // Applied in order to x, y, width and height. Entries left out are Grow::None.
    Grow grow[4] = {};
    // Index 0 is the normal layout and 1 the maximised one. A null entry means the control is not
    // sized by a picture in that layout.
    const char *picture[2] = {};
    // The picture under the pointer for the same layout. It is read only when picture[] of that
    // layout is set.
    const char *hover[2] = {};
};

using G = Grow;

// clang-format off
const Placement kPlacements[] = {
    // Title bar and caption buttons: the bar spans the window, the buttons keep to its right edge.
    {"imgTitleBar",              {15, 0, 14250, 280},        {15, 0, 15330, 280},        {G::None, G::None, G::Width}},
    {"imgTitleBarLogo",          {45, 30, 300, 210},         {45, 30, 300, 210}},
    {"lblLabelTitleBar",         {500, 15, 2055, 255},       {500, 15, 2055, 255}},
    {"imgMinimizeButton",        {13500, 30, 225, 225},      {14580, 30, 225, 225},      {G::Width}},
    {"imgMinMaxButton",          {13755, 30, 225, 225},      {14830, 30, 225, 225},      {G::Width}},
    {"imgCrossButton",           {14010, 30, 225, 225},      {15090, 30, 225, 225},      {G::Width}},
    {"imgSWLogo",                {360, 480, 3495, 705},      {360, 480, 3495, 705}},
    {"imgWWWWebsite",            {11760, 645, 855, 495},     {12720, 645, 855, 495},     {G::Width}},
    {"imgOnlineSupport",         {12840, 450, 1245, 720},    {13800, 450, 1245, 720},    {G::Width}},
    // Menu bar.
    {"imgMenuBar",               {225, 1440, 13860, 630},    {225, 1440, 14865, 630},    {G::None, G::None, G::Width},
     {"btn_bg_min.gif", "btn_bg_max.gif"}},
    {"imgNewProject",            {240, 1450, 1680, 600},     {240, 1450, 1680, 600}},
    {"imgOpenProject",           {1940, 1450, 1875, 600},    {1940, 1450, 1875, 600}},
    {"imgSaveProject",           {3840, 1450, 2025, 600},    {3840, 1450, 2025, 600}},
    {"imgHelp",                  {5890, 1450, 1335, 600},    {5890, 1450, 1335, 600}},
    {"imgSelectLanguages",       {7280, 1450, 2400, 600},    {7280, 1450, 2400, 600}},
    {"imgSentencesPerSearch",    {9720, 1455, 3435, 600},    {9720, 1455, 3435, 600}},
    // Keyword row and progress display (at the right edge).
    {"lblEnterKeyword",          {240, 2280, 1695, 255},     {240, 2280, 1695, 255}},
    {"txtSearchKeyword",         {2050, 2280, 2760, 260},    {2050, 2280, 2760, 260}},
    {"imgResearch",              {4920, 2205, 1470, 345},    {4920, 2205, 1470, 345}},
    {"imgStop",                  {6480, 2205, 1470, 345},    {6480, 2205, 1470, 345}},
    {"lblProgressBarStatus",     {11400, 2100, 2175, 195},   {12480, 2100, 2175, 195},   {G::Width}},
    {"shapeProgressBar",         {11380, 2340, 2565, 285},   {12480, 2340, 2565, 285},   {G::Width}},
    {"ProgressBar1",             {11400, 2350, 2535, 255},   {12500, 2350, 2535, 255},   {G::Width}},
    {"lblProgressBar",           {11400, 2600, 2535, 255},   {12500, 2600, 2535, 255},   {G::Width}},
    // Work area.
    {"ImgBackGround",            {240, 2880, 13800, 6585},   {240, 2880, 14865, 8100},   {G::None, G::None, G::Width, G::Height}},
    // Subtopic column.
    {"imgTopicsForArticle",      {480, 3240, 2505, 450},     {480, 3240, 2505, 450},     {G::None, G::None, G::Subtopics}},
    {"shapelvSubTopicKeyword",   {495, 3690, 2475, 4755},    {495, 3690, 2475, 4755},    {G::None, G::None, G::Subtopics, G::Height}},
    {"lvSubTopicKeyword",        {525, 3720, 2430, 4695},    {525, 3720, 2430, 6135},    {G::None, G::None, G::Subtopics, G::Height}},
    {"lblAddACustomTopic",       {495, 8640, 2535, 255},     {495, 10080, 2535, 255},    {G::None, G::Height}},
    {"txtAddCustomSubTopic",     {480, 8880, 2000, 260},     {480, 10350, 2000, 260},    {G::None, G::Height, G::Subtopics}},
    {"imgAddCustomSubTopic",     {2560, 8840, 375, 330},     {2560, 10320, 375, 330},    {G::Subtopics, G::Height}},
    // Sentence column.
    {"imgSentencesOnTopic",      {3240, 3240, 4665, 450},    {3240, 3240, 4665, 450},    {G::Subtopics, G::None, G::Sentences}},
    {"lstSentence",              {3250, 3680, 4640, 3630},   {3250, 3680, 4640, 4080},   {G::Subtopics, G::None, G::Sentences, G::SentenceList}},
    {"imgFullSentence",          {3240, 7600, 4665, 285},    {3240, 8160, 4665, 285},    {G::Subtopics, G::SentenceList, G::Sentences}},
    {"shapeFullSentence",        {3250, 7890, 4635, 825},    {3250, 8440, 4635, 1665},   {G::Subtopics, G::SentenceList, G::Sentences, G::FullSentence}},
    {"rtbCompleteSentence",      {3285, 7920, 4575, 780},    {3285, 8475, 4575, 1620},   {G::Subtopics, G::SentenceList, G::Sentences, G::FullSentence}},
    {"lblSourceUrl",             {3220, 8880, 1335, 255},    {3220, 10440, 1335, 255},   {G::Subtopics, G::Height}},
    {"txtGetURLSentence",        {4440, 8880, 4500, 555},    {4440, 10440, 4500, 555},   {G::Subtopics, G::Height, G::Sentences}},
    // The transfer arrow between the sentence list and the preview.
    {"imgtransferSelected",      {8250, 4935, 465, 435},     {8250, 4935, 465, 435},     {G::PreviewLeft}},
    {"lblMoveSelectedSentences", {8040, 5520, 975, 735},     {8040, 5520, 975, 735},     {G::PreviewLeft}},
    // Preview column and the publishing buttons under it.
    {"imgViewText",              {9105, 3255, 4635, 450},    {9105, 3255, 5685, 450},    {G::PreviewLeft, G::None, G::Preview},
     {"viewTextMin.gif", "viewTextMax.gif"}},
    {"shapeSStab",               {9120, 3700, 4600, 4360},   {9120, 3700, 5680, 5625},   {G::PreviewLeft, G::None, G::Preview, G::Height}},
    {"rtbTextPreview",           {9135, 3720, 4560, 4340},   {9135, 3720, 5620, 5580},   {G::PreviewLeft, G::None, G::Preview, G::Height}},
    {"imgPublishToWord",         {9130, 8160, 1080, 1065},   {9240, 9480, 1320, 1200},   {G::PreviewLeft, G::Height},
     {"publish_word_min.gif", "publish_word.gif"}, {"publish_word_min_ovr.gif", "publish_word_ovr.gif"}},
    {"imgPublishToNotepad",      {10290, 8160, 1095, 1050},  {10680, 9480, 1320, 1200},  {G::PublishSecond, G::Height},
     {"publish_notepad_min.gif", "publish_notepad.gif"}, {"publish_notepad_min_ovr.gif", "publish_notepad_ovr.gif"}},
    {"imgPublishToWordpad",      {11440, 8160, 1095, 1050},  {12120, 9480, 1320, 1200},  {G::PublishThird, G::Height},
     {"publish_wordpad_min.gif", "publish_wordpad.gif"}, {"publish_wordpad_min_ovr.gif", "publish_wordpad_ovr.gif"}},
    {"imgCopyToClipBoard",       {12600, 8160, 1080, 1050},  {13560, 9480, 1320, 1200},  {G::PreviewRight, G::Height},
     {"copy-clipboard_min.gif", "copy-clipboard.gif"}, {"copy-clipboard_min_ovr.gif", "copy-clipboard_ovr.gif"}},
};

// Where the window's first layout differs from the normal layout that a switch gives back.
const std::pair<const char *, TwipsRect> kFirstLayoutDifferences[] = {
    {"lstSentence",         {3250, 3680, 4640, 2955}},
    {"imgPublishToWord",    {9135, 8160, 1080, 1065}},
    {"imgPublishToWordpad", {11445, 8160, 1095, 1050}},
};
// clang-format on

void place(QWidget *widget, const TwipsRect &rect)
{
    // Both layouts use this, so every position in the tables goes through the same twips-to-pixels
    // conversion.
    widget->setGeometry(twipsRect(rect.left, rect.top, rect.width, rect.height));
}

// A frame drawn around a control: as far outside it at the bottom as at the top, so the
// control never covers the frame's bottom line.
void encloseBelow(QWidget *frame, const QWidget *inside)
{
    // The gap between the frame's top and the control's top. For a frame at y=246 and a list at
    // y=248, the frame becomes the list's height plus 4.
    const int margin = inside->y() - frame->y();
    // Only the height changes; the frame's width and position stay as they were placed.
    frame->resize(frame->width(), inside->height() + 2 * margin);
}

} // namespace

void MainWindow::findPlacedControls()
{
    // Cleared first, so calling this again does not append a second set of controls.
    m_placed.clear();
    // m_placed is filled in table order, so m_placed[i] always belongs to kPlacements[i]. Both
    // layout functions rely on that index pairing.
    for (const Placement &row : kPlacements) {
        QWidget *control = findChild<QWidget *>(QString::fromLatin1(row.control), Qt::FindDirectChildrenOnly);
        // In debug builds, a table name with no matching child stops the program here and names
        // the control.
        Q_ASSERT_X(control, "MainWindow", row.control);
        // The pointer is appended even when the lookup failed.
        m_placed.append(control);
    }
}

void MainWindow::placeProgressText()
{
    // The status text starts right under the bar: a label over the bar's last row would repaint
    // that row on every text change and hide that the rest of the bar needs painting.
    m_lblProgressBar->move(m_lblProgressBar->x(), m_progressBar1->geometry().bottom() + 1);
}

void MainWindow::applyStartLayout()
{
    // The controls are looked up once here. Later switches in applyLayout reuse m_placed.
    findPlacedControls();
    for (qsizetype i = 0; i < m_placed.size(); ++i) {
        const Placement &row = kPlacements[i];
        place(m_placed[i], row.normal);
        if (row.picture[0]) {
            auto *button = static_cast<ImageButton *>(m_placed[i]);
            // The start layout always uses the normal-layout pictures (index 0).
            button->setPictures(QString::fromLatin1(row.picture[0]), QString::fromLatin1(row.hover[0]));
            // normalPicture() is read back after setPictures, so the button shows exactly the
            // picture it was just given.
            button->showPicture(button->normalPicture());
        }
    }
    // Applied after the table, so these three rects overwrite the normal positions just set, only
    // for the first layout. A later switch back to normal uses the table's values.
    for (const auto &[name, rect] : kFirstLayoutDifferences)
        place(findChild<QWidget *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly), rect);
    // Done last, because the bar's position above comes from the table and the label must follow
    // it.
    placeProgressText();
}

void MainWindow::applyLayout(bool maximised)
{
    // Picks the picture column: 0 for the normal layout, 1 for the maximised one.
    const int m = maximised ? 1 : 0;
    // The normal layout gets an all-zero Growth, so every grow entry adds nothing and the table's
    // normal rects stand as they are.
    const Growth g = maximised ? growthFor(size()) : Growth{};
    for (qsizetype i = 0; i < m_placed.size(); ++i) {
        const Placement &row = kPlacements[i];
        QWidget *control = m_placed[i];
        place(control, maximised ? row.maximised : row.normal);
        // Only rows with a picture for this layout change pictures. The others keep the size from
        // their rect.
        if (row.picture[m]) {
            // Sized by the picture of this layout.
            auto *button = static_cast<ImageButton *>(control);
            button->setPictures(QString::fromLatin1(row.picture[m]), QString::fromLatin1(row.hover[m]));
            button->showPicture(button->normalPicture());
            // The picture's size hint replaces the table's size unless the hint is empty or
            // exactly 16x16.
            if (!button->sizeHint().isEmpty() && button->sizeHint() != QSize(16, 16))
                button->resize(button->sizeHint());
        }
        // Growth is added to wherever the control now is, after the picture resize. On a 1280x1024
        // screen, imgPublishToNotepad moves 192 pixels right (PublishSecond) and 256 down
        // (Height).
        control->setGeometry(control->x() + g(row.grow[0]), control->y() + g(row.grow[1]),
                             control->width() + g(row.grow[2]), control->height() + g(row.grow[3]));
    }
    // Redone after the loop because the subtopic list's height has just grown. Otherwise the
    // frame's bottom line could end up under or away from the list.
    encloseBelow(m_shapelvSubTopicKeyword, m_lvSubTopicKeyword);
    // The bar may have moved with the width growth, so the text label under it follows.
    placeProgressText();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize first. The layout is then reapplied with the new size.
    QWidget::resizeEvent(event);
    // The window manager (or the program itself) gave the maximised window its size.
    if (isMaximized())
        applyLayout(true);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    // Children are painted over the window afterwards, so these lines show only where no control
    // covers them.
    QWidget::paintEvent(event);
    // The two lines along the keyword box's left and top edge.
    QPainter painter(this);
    painter.setPen(QColor(64, 64, 64));
    // The keyword box has the same rect in both layouts and no growth, so these fixed twips
    // coordinates fit either layout.
    painter.drawLine(twips(2040), twips(2520), twips(2040), twips(2250));
    painter.drawLine(twips(2040), twips(2265), twips(4810), twips(2265));
}

} // namespace velmora
