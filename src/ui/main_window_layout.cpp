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

QFont verdana(qreal pointSize, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

void setLeft(QWidget *widget, int left)
{
    widget->move(twips(left), widget->y());
}

void setTop(QWidget *widget, int top)
{
    widget->move(widget->x(), twips(top));
}

void setWidth(QWidget *widget, int width)
{
    widget->resize(twips(width), widget->height());
}

void setHeight(QWidget *widget, int height)
{
    widget->resize(widget->width(), twips(height));
}

// A picture that is not stretched takes the size of the picture it shows.
void showAutoSized(ImageButton *button, const QString &picture)
{
    button->showPicture(picture);
    if (!button->sizeHint().isEmpty() && button->sizeHint() != QSize(16, 16))
        button->resize(button->sizeHint());
}

} // namespace

ImageButton *MainWindow::imageButton(const QString &name, const QString &accessibleName, bool focusable,
                                     const QString &picture, const QString &hoverPicture)
{
    auto *button = new ImageButton(name, accessibleName, focusable, this);
    button->setPictures(picture, hoverPicture);
    button->showPicture(picture);
    return button;
}

QLabel *MainWindow::label(const QString &name, const QString &text, bool bold)
{
    auto *lbl = new QLabel(text, this);
    lbl->setObjectName(name);
    lbl->setFont(verdana(8.25, bold));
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
    palette.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    return frame;
}

void MainWindow::buildControls()
{
    setObjectName(QStringLiteral("Velmora"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFont(verdana(8.25));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setMouseTracking(true);
    resize(twips(14280), twips(9690));

    // The hidden label whose caption is the window's taskbar title.
    m_lblFormCaptionForTaskbar =
        label(QStringLiteral("lblFormCaptionForTaskbar"), QStringLiteral("Velmora 3.0"), false);
    m_lblFormCaptionForTaskbar->hide();

    // Title bar with its logo, caption and the three caption buttons.
    m_imgTitleBar = imageButton(QStringLiteral("imgTitleBar"), QStringLiteral("Title bar"), false,
                                QStringLiteral("title_bar.gif"));
    m_imgTitleBar->setStretched(true);
    m_imgTitleBar->installEventFilter(this);
    // Locked during a run, the title bar stops moving the window but keeps its look.
    m_imgTitleBar->setFadesWhenDisabled(false);
    m_imgTitleBarLogo = imageButton(QStringLiteral("imgTitleBarLogo"), QStringLiteral("Velmora"), false,
                                    QStringLiteral("title_logo.gif"));
    m_imgTitleBarLogo->setStretched(true);
    m_imgTitleBarLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblLabelTitleBar = label(QStringLiteral("lblLabelTitleBar"), QStringLiteral("Velmora 3.0"), true);
    {
        // The system's colour of inactive caption text, as it shows on the blue title bar.
        QPalette p = m_lblLabelTitleBar->palette();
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
    m_imgMenuBar = imageButton(QStringLiteral("imgMenuBar"), QStringLiteral("Menu bar"), false,
                               QStringLiteral("btn_bg_min.gif"));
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
    m_imgResearch->setToolTip(QStringLiteral("Click to Search the entered Keyword..."));
    m_imgStop = imageButton(QStringLiteral("imgStop"), QStringLiteral("Stop"), true,
                            QStringLiteral("stop_search_btn.gif"), QStringLiteral("stop_search_btn_ovr.gif"));
    m_imgStop->setToolTip(QStringLiteral("Click to Stop the Search..."));
    m_imgStop->hide();

    m_lblProgressBarStatus =
        label(QStringLiteral("lblProgressBarStatus"), QStringLiteral("Search Status"), true);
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
    m_imgBackGround->setGrowable(true);
    m_imgTopicsForArticle =
        imageButton(QStringLiteral("imgTopicsForArticle"), QStringLiteral("Topics for the article"), false,
                    QStringLiteral("topics_for_article.gif"));
    m_shapelvSubTopicKeyword = blackFrame(QStringLiteral("shapelvSubTopicKeyword"));
    m_lvSubTopicKeyword = new SubtopicListView(&m_ws, this);
    m_imgSentencesOnTopic =
        imageButton(QStringLiteral("imgSentencesOnTopic"), QStringLiteral("Sentences on the topic"), false,
                    QStringLiteral("sentences_on_topic.gif"));
    m_lstSentence = new SentenceListView(&m_ws, this);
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

    m_imgViewText = imageButton(QStringLiteral("imgViewText"), QStringLiteral("View text"), false,
                                QStringLiteral("viewTextMin.gif"));
    m_shapeSStab = blackFrame(QStringLiteral("shapeSStab"));
    m_rtbTextPreview = new QPlainTextEdit(this);
    m_rtbTextPreview->setObjectName(QStringLiteral("rtbTextPreview"));
    m_rtbTextPreview->setAccessibleName(QStringLiteral("Article"));
    m_rtbTextPreview->setFrameShape(QFrame::NoFrame);
    m_rtbTextPreview->setTabChangesFocus(true);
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
        p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::Highlight));
        m_txtGetURLSentence->setPalette(p);
        m_txtGetURLSentence->setWordWrap(true);
        m_txtGetURLSentence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_txtGetURLSentence->setTextFormat(Qt::PlainText);
        m_txtGetURLSentence->installEventFilter(this);
    }

    m_imgPublishToWord =
        imageButton(QStringLiteral("imgPublishToWord"), QStringLiteral("Publish to Word"), true,
                    QStringLiteral("publish_word_min.gif"), QStringLiteral("publish_word_min_ovr.gif"));
    m_imgPublishToWord->setToolTip(QStringLiteral("Click to Publish to Word..."));
    m_imgPublishToNotepad =
        imageButton(QStringLiteral("imgPublishToNotepad"), QStringLiteral("Publish to NotePad"), true,
                    QStringLiteral("publish_notepad_min.gif"), QStringLiteral("publish_notepad_min_ovr.gif"));
    m_imgPublishToNotepad->setToolTip(QStringLiteral("Click to Publish to NotePad..."));
    m_imgPublishToWordpad =
        imageButton(QStringLiteral("imgPublishToWordpad"), QStringLiteral("Publish to WordPad"), true,
                    QStringLiteral("publish_wordpad_min.gif"), QStringLiteral("publish_wordpad_min_ovr.gif"));
    m_imgPublishToWordpad->setToolTip(QStringLiteral("Click to Publish to WordPad..."));
    m_imgCopyToClipBoard =
        imageButton(QStringLiteral("imgCopyToClipBoard"), QStringLiteral("Copy to ClipBoard"), true,
                    QStringLiteral("copy-clipboard_min.gif"), QStringLiteral("copy-clipboard_min_ovr.gif"));
    m_imgCopyToClipBoard->setToolTip(QStringLiteral("Click to Copy to ClipBoard..."));

    // Pointer moves over the background restore the other buttons' pictures.
    m_imgBackGround->lower();
    // The pictures that grow with a larger maximised window.
    for (ImageButton *growable :
         {m_imgMenuBar, m_imgTopicsForArticle, m_imgSentencesOnTopic, m_imgFullSentence, m_imgViewText})
        growable->setGrowable(true);
    m_publishButtons = {m_imgPublishToWord, m_imgPublishToNotepad, m_imgPublishToWordpad,
                        m_imgCopyToClipBoard};
    m_menuButtons = {m_imgNewProject, m_imgOpenProject,     m_imgSaveProject,
                     m_imgHelp,       m_imgSelectLanguages, m_imgSentencesPerSearch};
    m_captionButtons = {m_imgCrossButton, m_imgMinimizeButton, m_imgMinMaxButton};

    // Keyboard order: the keyword box first, then the work area, then menu bar and caption.
    setTabOrder(m_txtSearchKeyword, m_imgResearch);
    setTabOrder(m_imgResearch, m_lvSubTopicKeyword);
    setTabOrder(m_lvSubTopicKeyword, m_lstSentence);
    setTabOrder(m_lstSentence, m_rtbCompleteSentence);
    setTabOrder(m_rtbCompleteSentence, m_imgtransferSelected);
    setTabOrder(m_imgtransferSelected, m_rtbTextPreview);
    setTabOrder(m_rtbTextPreview, m_txtAddCustomSubTopic);
    setTabOrder(m_txtAddCustomSubTopic, m_imgAddCustomSubTopic);
    setTabOrder(m_imgAddCustomSubTopic, m_imgPublishToWord);
    setTabOrder(m_imgPublishToWord, m_imgPublishToNotepad);
    setTabOrder(m_imgPublishToNotepad, m_imgPublishToWordpad);
    setTabOrder(m_imgPublishToWordpad, m_imgCopyToClipBoard);
    setTabOrder(m_imgCopyToClipBoard, m_imgNewProject);
    setTabOrder(m_imgNewProject, m_imgOpenProject);
    setTabOrder(m_imgOpenProject, m_imgSaveProject);
    setTabOrder(m_imgSaveProject, m_imgHelp);
    setTabOrder(m_imgHelp, m_imgSelectLanguages);
    setTabOrder(m_imgSelectLanguages, m_imgSentencesPerSearch);
    setTabOrder(m_imgSentencesPerSearch, m_imgWWWWebsite);
    setTabOrder(m_imgWWWWebsite, m_imgOnlineSupport);
    setTabOrder(m_imgOnlineSupport, m_imgMinimizeButton);
    setTabOrder(m_imgMinimizeButton, m_imgMinMaxButton);
    setTabOrder(m_imgMinMaxButton, m_imgCrossButton);

    applyStartLayout();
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
    languageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (OptionsMenu::Item item : languages) {
        QAction *action = m_mnuOptionsLanguage->addAction(OptionsMenu::caption(item));
        action->setCheckable(true);
        action->setActionGroup(languageGroup);
        m_optionActions.insert(action, item);
    }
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
        ImageButton *target = button;
        connect(action, &QAction::triggered, this, [target] {
            if (target->isEnabled())
                target->click();
        });
        addAction(action);
        m_fileActions.append(action);
    }
}

void MainWindow::applyStartLayout()
{
    place(m_imgTitleBar, 15, 0, 14250, 280);
    place(m_imgTitleBarLogo, 45, 30, 300, 210);
    place(m_lblLabelTitleBar, 500, 15, 2055, 255);
    place(m_imgMinimizeButton, 13500, 30, 225, 225);
    place(m_imgMinMaxButton, 13755, 30, 225, 225);
    place(m_imgCrossButton, 14010, 30, 225, 225);
    place(m_imgSWLogo, 360, 480, 3495, 705);
    place(m_imgWWWWebsite, 11760, 645, 855, 495);
    place(m_imgOnlineSupport, 12840, 450, 1245, 720);
    place(m_imgMenuBar, 225, 1440, 13860, 630);
    place(m_imgNewProject, 240, 1450, 1680, 600);
    place(m_imgOpenProject, 1940, 1450, 1875, 600);
    place(m_imgSaveProject, 3840, 1450, 2025, 600);
    place(m_imgHelp, 5890, 1450, 1335, 600);
    place(m_imgSelectLanguages, 7280, 1450, 2400, 600);
    place(m_imgSentencesPerSearch, 9720, 1455, 3435, 600);
    place(m_lblEnterKeyword, 240, 2280, 1695, 255);
    place(m_txtSearchKeyword, 2050, 2280, 2760, 260);
    place(m_imgResearch, 4920, 2205, 1470, 345);
    place(m_imgStop, 6480, 2205, 1470, 345);
    place(m_lblProgressBarStatus, 11400, 2100, 2175, 195);
    place(m_shapeProgressBar, 11380, 2340, 2565, 285);
    place(m_progressBar1, 11400, 2350, 2535, 255);
    place(m_lblProgressBar, 11400, 2600, 2535, 255);
    // The status text starts right under the bar: a label over the bar's last row would repaint
    // that row on every text change and hide that the rest of the bar needs painting.
    m_lblProgressBar->move(m_lblProgressBar->x(), m_progressBar1->geometry().bottom() + 1);
    place(m_imgBackGround, 240, 2880, 13800, 6585);
    place(m_imgTopicsForArticle, 480, 3240, 2505, 450);
    place(m_shapelvSubTopicKeyword, 495, 3690, 2475, 4755);
    place(m_lvSubTopicKeyword, 525, 3720, 2430, 4695);
    place(m_imgSentencesOnTopic, 3240, 3240, 4665, 450);
    place(m_lstSentence, 3250, 3680, 4640, 2955);
    place(m_imgFullSentence, 3240, 7600, 4665, 285);
    place(m_shapeFullSentence, 3250, 7890, 4635, 825);
    place(m_rtbCompleteSentence, 3285, 7920, 4575, 780);
    place(m_imgtransferSelected, 8250, 4935, 465, 435);
    place(m_lblMoveSelectedSentences, 8040, 5520, 975, 735);
    place(m_imgViewText, 9105, 3255, 4635, 450);
    place(m_shapeSStab, 9120, 3700, 4600, 4360);
    place(m_rtbTextPreview, 9135, 3720, 4560, 4340);
    place(m_lblAddACustomTopic, 495, 8640, 2535, 255);
    place(m_txtAddCustomSubTopic, 480, 8880, 2000, 260);
    place(m_imgAddCustomSubTopic, 2560, 8840, 375, 330);
    place(m_lblSourceUrl, 3220, 8880, 1335, 255);
    place(m_txtGetURLSentence, 4440, 8880, 4500, 555);
    place(m_imgPublishToWord, 9135, 8160, 1080, 1065);
    place(m_imgPublishToNotepad, 10290, 8160, 1095, 1050);
    place(m_imgPublishToWordpad, 11445, 8160, 1095, 1050);
    place(m_imgCopyToClipBoard, 12600, 8160, 1080, 1050);
}

namespace {

// The maximised layout's positions are made for a 1024x768 screen. On a larger one the work
// area's three columns share the extra width (subtopics a quarter, sentences and preview the
// rest in equal parts) and the sentence list takes two thirds of the extra height, the
// full-sentence box the remaining third; the controls between them move along.
struct Growth
{
    int dx = 0, dy = 0;
    int subtopics = 0, sentences = 0, preview = 0;
    int sentenceList = 0, fullSentence = 0;
};

const QSize kMaximisedBase(1024, 768);

Growth growthFor(const QSize &window)
{
    Growth g;
    g.dx = qMax(0, window.width() - kMaximisedBase.width());
    g.dy = qMax(0, window.height() - kMaximisedBase.height());
    g.subtopics = g.dx / 4;
    g.sentences = (g.dx - g.subtopics) / 2;
    g.preview = g.dx - g.subtopics - g.sentences;
    g.sentenceList = g.dy * 2 / 3;
    g.fullSentence = g.dy - g.sentenceList;
    return g;
}

// Moves and resizes by whole pixels.
void shift(QWidget *widget, int dLeft, int dTop, int dWidth = 0, int dHeight = 0)
{
    widget->setGeometry(widget->x() + dLeft, widget->y() + dTop, widget->width() + dWidth,
                        widget->height() + dHeight);
}

// A frame drawn around a control: as far outside it at the bottom as at the top, so the
// control never covers the frame's bottom line.
void encloseBelow(QFrame *frame, QWidget *inside)
{
    const int margin = inside->y() - frame->y();
    frame->resize(frame->width(), inside->height() + 2 * margin);
}

} // namespace

void MainWindow::applyLayout(bool maximised)
{
    const int m = maximised ? 1 : 0;
    auto pick = [m](int normal, int max) { return m ? max : normal; };
    const Growth g = maximised ? growthFor(size()) : Growth{};

    // The start layout's places of the controls that only the grown layout moves.
    place(m_imgTopicsForArticle, 480, 3240, 2505, 450);
    place(m_shapelvSubTopicKeyword, 495, 3690, 2475, 4755);
    place(m_lvSubTopicKeyword, 525, 3720, 2430, 4695);
    place(m_txtAddCustomSubTopic, 480, 8880, 2000, 260);
    place(m_imgAddCustomSubTopic, 2560, 8840, 375, 330);
    place(m_imgSentencesOnTopic, 3240, 3240, 4665, 450);
    place(m_lstSentence, 3250, 3680, 4640, 2955);
    place(m_imgFullSentence, 3240, 7600, 4665, 285);
    place(m_shapeFullSentence, 3250, 7890, 4635, 825);
    place(m_rtbCompleteSentence, 3285, 7920, 4575, 780);
    place(m_lblSourceUrl, 3220, 8880, 1335, 255);
    place(m_txtGetURLSentence, 4440, 8880, 4500, 555);
    place(m_imgtransferSelected, 8250, 4935, 465, 435);
    place(m_lblMoveSelectedSentences, 8040, 5520, 975, 735);
    place(m_imgViewText, 9105, 3255, 4635, 450);
    place(m_shapeSStab, 9120, 3700, 4600, 4360);
    place(m_rtbTextPreview, 9135, 3720, 4560, 4340);

    // Title bar, caption buttons, web links and the progress display: right-aligned.
    setWidth(m_imgTitleBar, pick(14250, 15330));
    shift(m_imgTitleBar, 0, 0, g.dx);
    setLeft(m_imgMinimizeButton, pick(13500, 14580));
    setLeft(m_imgMinMaxButton, pick(13755, 14830));
    setLeft(m_imgCrossButton, pick(14010, 15090));
    setLeft(m_imgWWWWebsite, pick(11760, 12720));
    setLeft(m_imgOnlineSupport, pick(12840, 13800));
    showAutoSized(m_imgMenuBar, m ? QStringLiteral("btn_bg_max.gif") : QStringLiteral("btn_bg_min.gif"));
    shift(m_imgMenuBar, 0, 0, g.dx);
    setLeft(m_lblProgressBarStatus, pick(11400, 12480));
    setLeft(m_shapeProgressBar, pick(11380, 12480));
    setLeft(m_lblProgressBar, pick(11400, 12500));
    setLeft(m_progressBar1, pick(11400, 12500));
    for (QWidget *right :
         {static_cast<QWidget *>(m_imgMinimizeButton), static_cast<QWidget *>(m_imgMinMaxButton),
          static_cast<QWidget *>(m_imgCrossButton), static_cast<QWidget *>(m_imgWWWWebsite),
          static_cast<QWidget *>(m_imgOnlineSupport), static_cast<QWidget *>(m_lblProgressBarStatus),
          static_cast<QWidget *>(m_shapeProgressBar), static_cast<QWidget *>(m_lblProgressBar),
          static_cast<QWidget *>(m_progressBar1)})
        shift(right, g.dx, 0);

    setWidth(m_imgBackGround, pick(13800, 14865));
    setHeight(m_imgBackGround, pick(6585, 8100));
    shift(m_imgBackGround, 0, 0, g.dx, g.dy);

    // Subtopic column.
    setHeight(m_lvSubTopicKeyword, pick(4695, 6135));
    shift(m_imgTopicsForArticle, 0, 0, g.subtopics);
    shift(m_lvSubTopicKeyword, 0, 0, g.subtopics, g.dy);
    shift(m_shapelvSubTopicKeyword, 0, 0, g.subtopics, g.dy);
    encloseBelow(m_shapelvSubTopicKeyword, m_lvSubTopicKeyword);
    setTop(m_lblAddACustomTopic, pick(8640, 10080));
    setTop(m_txtAddCustomSubTopic, pick(8880, 10350));
    setTop(m_imgAddCustomSubTopic, pick(8840, 10320));
    shift(m_lblAddACustomTopic, 0, g.dy);
    shift(m_txtAddCustomSubTopic, 0, g.dy, g.subtopics);
    shift(m_imgAddCustomSubTopic, g.subtopics, g.dy);

    // Sentence column.
    const int sentencesLeft = g.subtopics;
    setHeight(m_lstSentence, pick(3630, 4080));
    setTop(m_imgFullSentence, pick(7600, 8160));
    setTop(m_rtbCompleteSentence, pick(7920, 8475));
    setHeight(m_rtbCompleteSentence, pick(780, 1620));
    setTop(m_shapeFullSentence, pick(7890, 8440));
    setHeight(m_shapeFullSentence, pick(825, 1665));
    setTop(m_lblSourceUrl, pick(8880, 10440));
    setTop(m_txtGetURLSentence, pick(8880, 10440));
    shift(m_imgSentencesOnTopic, sentencesLeft, 0, g.sentences);
    shift(m_lstSentence, sentencesLeft, 0, g.sentences, g.sentenceList);
    shift(m_imgFullSentence, sentencesLeft, g.sentenceList, g.sentences);
    shift(m_shapeFullSentence, sentencesLeft, g.sentenceList, g.sentences, g.fullSentence);
    shift(m_rtbCompleteSentence, sentencesLeft, g.sentenceList, g.sentences, g.fullSentence);
    shift(m_lblSourceUrl, sentencesLeft, g.dy);
    shift(m_txtGetURLSentence, sentencesLeft, g.dy, g.sentences);

    // The transfer arrow between the sentence list and the preview.
    const int previewLeft = g.subtopics + g.sentences;
    setTop(m_imgtransferSelected, 4935);
    setTop(m_lblMoveSelectedSentences, 5520);
    shift(m_imgtransferSelected, previewLeft, 0);
    shift(m_lblMoveSelectedSentences, previewLeft, 0);

    // Preview column and the publishing buttons under it.
    setWidth(m_shapeSStab, pick(4600, 5680));
    setHeight(m_shapeSStab, pick(4360, 5625));
    showAutoSized(m_imgViewText, m ? QStringLiteral("viewTextMax.gif") : QStringLiteral("viewTextMin.gif"));
    setWidth(m_rtbTextPreview, pick(4560, 5620));
    setHeight(m_rtbTextPreview, pick(4340, 5580));
    shift(m_imgViewText, previewLeft, 0, g.preview);
    shift(m_shapeSStab, previewLeft, 0, g.preview, g.dy);
    shift(m_rtbTextPreview, previewLeft, 0, g.preview, g.dy);

    // Each layout has publishing pictures of its own size: [0] normal, [1] maximised.
    struct PublishPlace
    {
        ImageButton *button;
        int left[2];
        int top[2];
        const char *normal[2];
        const char *hover[2];
    };
    const PublishPlace publish[] = {
        {m_imgPublishToWord,
         {9130, 9240},
         {8160, 9480},
         {"publish_word_min.gif", "publish_word.gif"},
         {"publish_word_min_ovr.gif", "publish_word_ovr.gif"}},
        {m_imgPublishToNotepad,
         {10290, 10680},
         {8160, 9480},
         {"publish_notepad_min.gif", "publish_notepad.gif"},
         {"publish_notepad_min_ovr.gif", "publish_notepad_ovr.gif"}},
        {m_imgPublishToWordpad,
         {11440, 12120},
         {8160, 9480},
         {"publish_wordpad_min.gif", "publish_wordpad.gif"},
         {"publish_wordpad_min_ovr.gif", "publish_wordpad_ovr.gif"}},
        {m_imgCopyToClipBoard,
         {12600, 13560},
         {8160, 9480},
         {"copy-clipboard_min.gif", "copy-clipboard.gif"},
         {"copy-clipboard_min_ovr.gif", "copy-clipboard_ovr.gif"}},
    };
    const int publishCount = int(std::size(publish));
    for (int i = 0; i < publishCount; ++i) {
        const PublishPlace &p = publish[i];
        // Spread evenly along the grown preview.
        p.button->move(twips(p.left[m]) + previewLeft + g.preview * i / (publishCount - 1),
                       twips(p.top[m]) + g.dy);
        p.button->setPictures(QString::fromLatin1(p.normal[m]), QString::fromLatin1(p.hover[m]));
        showAutoSized(p.button, p.button->normalPicture());
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window manager (or the program itself) gave the maximised window its size.
    if (isMaximized())
        applyLayout(true);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The two lines along the keyword box's left and top edge.
    QPainter painter(this);
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(twips(2040), twips(2520), twips(2040), twips(2250));
    painter.drawLine(twips(2040), twips(2265), twips(4810), twips(2265));
}

} // namespace velmora
