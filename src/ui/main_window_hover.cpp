// Title bar, caption buttons, menu-bar pop-ups and the hover pictures of the image buttons.

#include "image_button.h"
#include "main_window.h"
#include "twips.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace velmora {

void MainWindow::setupHover()
{
    auto pair = [this](ImageButton *button, const QString &normal, const QString &hover) {
        HoverPictures pictures;
        pictures.normal[0] = pictures.normal[1] = normal;
        pictures.hover[0] = pictures.hover[1] = hover;
        m_hover.insert(button, pictures);
    };
    auto layoutPair = [this](ImageButton *button, const QString &normal, const QString &normalMax,
                             const QString &hover, const QString &hoverMax) {
        HoverPictures pictures;
        pictures.normal[0] = normal;
        pictures.normal[1] = normalMax;
        pictures.hover[0] = hover;
        pictures.hover[1] = hoverMax;
        m_hover.insert(button, pictures);
    };
    pair(m_imgResearch, QStringLiteral("search_web_btn.gif"), QStringLiteral("search_web_btn_ovr.gif"));
    pair(m_imgStop, QStringLiteral("stop_search_btn.gif"), QStringLiteral("stop_search_btn_ovr.gif"));
    pair(m_imgAddCustomSubTopic, QStringLiteral("add_btn.gif"), QStringLiteral("add_btn_ovr.gif"));
    pair(m_imgtransferSelected, QStringLiteral("middle_arrow.gif"), QStringLiteral("middle_arrow_ovr.gif"));
    pair(m_imgNewProject, QStringLiteral("new_project.gif"), QStringLiteral("new_project_ovr.gif"));
    pair(m_imgOpenProject, QStringLiteral("open_project.gif"), QStringLiteral("open_project_ovr.gif"));
    pair(m_imgSaveProject, QStringLiteral("save_project.gif"), QStringLiteral("save_project_ovr.gif"));
    pair(m_imgHelp, QStringLiteral("help.gif"), QStringLiteral("help_ovr.gif"));
    pair(m_imgSelectLanguages, QStringLiteral("select_lang.gif"), QStringLiteral("select_lang_ovr.gif"));
    pair(m_imgSentencesPerSearch, QStringLiteral("sentence_per_search.gif"),
         QStringLiteral("sentence_per_search_ovr.gif"));
    pair(m_imgWWWWebsite, QStringLiteral("www_website.gif"), QStringLiteral("www_website_ovr.gif"));
    pair(m_imgOnlineSupport, QStringLiteral("online_support.gif"), QStringLiteral("online_support_ovr.gif"));
    pair(m_imgCrossButton, QStringLiteral("cross_btn.gif"), QStringLiteral("cross_btn_ovr.gif"));
    pair(m_imgMinimizeButton, QStringLiteral("min_btn.gif"), QStringLiteral("min_btn_ovr.gif"));
    layoutPair(m_imgMinMaxButton, QStringLiteral("max_btn.gif"), QStringLiteral("min_fixed_size_btn.gif"),
               QStringLiteral("max_btn_ovr.gif"), QStringLiteral("min_fixed_size_btn_ovr.gif"));
    layoutPair(m_imgPublishToWord, QStringLiteral("publish_word_min.gif"), QStringLiteral("publish_word.gif"),
               QStringLiteral("publish_word_min_ovr.gif"), QStringLiteral("publish_word_ovr.gif"));
    layoutPair(m_imgPublishToNotepad, QStringLiteral("publish_notepad_min.gif"),
               QStringLiteral("publish_notepad.gif"), QStringLiteral("publish_notepad_min_ovr.gif"),
               QStringLiteral("publish_notepad_ovr.gif"));
    layoutPair(m_imgPublishToWordpad, QStringLiteral("publish_wordpad_min.gif"),
               QStringLiteral("publish_wordpad.gif"), QStringLiteral("publish_wordpad_min_ovr.gif"),
               QStringLiteral("publish_wordpad_ovr.gif"));
    layoutPair(m_imgCopyToClipBoard, QStringLiteral("copy-clipboard_min.gif"),
               QStringLiteral("copy-clipboard.gif"), QStringLiteral("copy-clipboard_min_ovr.gif"),
               QStringLiteral("copy-clipboard_ovr.gif"));

    for (auto it = m_hover.begin(); it != m_hover.end(); ++it) {
        ImageButton *button = it.key();
        connect(button, &ImageButton::pointerMoved, this, [this, button] { hoverOver(button); });
    }
    connect(m_imgBackGround, &ImageButton::pointerMoved, this, &MainWindow::restoreAllExceptCaption);
    connect(m_imgMenuBar, &ImageButton::pointerMoved, this, &MainWindow::restoreMenuButtons);
    connect(m_imgTitleBar, &ImageButton::pointerMoved, this, &MainWindow::restoreCaptionButtons);

    connect(m_imgMinimizeButton, &QAbstractButton::clicked, this, [this] { showMinimized(); });
    connect(m_imgMinMaxButton, &QAbstractButton::clicked, this, &MainWindow::minMaxClicked);
    connect(m_imgTitleBar, &ImageButton::doubleClicked, this, [this] {
        m_layoutMaximized = !m_layoutMaximized;
        ToggleWindowLayout();
    });
    connect(m_imgSelectLanguages, &QAbstractButton::clicked, this,
            [this] { popUpUnder(m_mnuOptionsLanguage, m_imgSelectLanguages); });
    connect(m_imgSentencesPerSearch, &QAbstractButton::clicked, this,
            [this] { popUpUnder(m_mnuOptionsNumberOfResults, m_imgSentencesPerSearch); });
}

void MainWindow::hoverOver(ImageButton *button)
{
    if (button == m_imgOnlineSupport)
        restoreCaptionButtons();
    if (m_publishButtons.contains(button)) {
        for (ImageButton *other : std::as_const(m_publishButtons)) {
            if (other != button)
                restore(other);
        }
    }
    HoverPictures &pictures = m_hover[button];
    const int m = m_layoutMaximized ? 1 : 0;
    if (button->picture() != pictures.hover[m])
        button->showPicture(pictures.hover[m]);
    pictures.flag = true;
}

void MainWindow::restore(ImageButton *button)
{
    auto it = m_hover.find(button);
    if (it == m_hover.end() || !it->flag)
        return;
    button->showPicture(it->normal[m_layoutMaximized ? 1 : 0]);
    it->flag = false;
}

void MainWindow::restoreAllExceptCaption()
{
    for (auto it = m_hover.begin(); it != m_hover.end(); ++it) {
        if (!m_captionButtons.contains(it.key()))
            restore(it.key());
    }
}

void MainWindow::restoreCaptionButtons()
{
    for (ImageButton *button : std::as_const(m_captionButtons))
        restore(button);
}

void MainWindow::restoreMenuButtons()
{
    for (ImageButton *button : std::as_const(m_menuButtons))
        restore(button);
}

bool MainWindow::hoverFlag(const QString &buttonName) const
{
    for (auto it = m_hover.cbegin(); it != m_hover.cend(); ++it) {
        if (it.key()->objectName() == buttonName)
            return it->flag;
    }
    return false;
}

void MainWindow::clearResearchHover()
{
    m_hover[m_imgResearch].flag = false;
}

void MainWindow::minMaxClicked()
{
    m_layoutMaximized = !m_layoutMaximized;
    HoverPictures &pictures = m_hover[m_imgMinMaxButton];
    m_imgMinMaxButton->showPicture(pictures.hover[m_layoutMaximized ? 1 : 0]);
    pictures.flag = true;
    ToggleWindowLayout();
}

void MainWindow::ToggleWindowLayout()
{
    // The window's state decides, not LayoutMaximized; both change together.
    if (isMaximized()) {
        showNormal();
        if (m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
        applyLayout(false);
    } else {
        m_normalGeometry = geometry();
        // Where no window manager maximises the window, it takes the available screen itself; a
        // window manager maximises it to the same area.
        if (const QScreen *screen = this->screen())
            setGeometry(screen->availableGeometry());
        showMaximized();
        applyLayout(true);
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    // The window surface: every hover picture but the caption buttons' goes back to normal.
    restoreAllExceptCaption();
    QWidget::mouseMoveEvent(event);
}

bool MainWindow::titleBarEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A press only arms the move: a tap that does not travel leaves the window where it is.
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_titlePressed = true;
        m_manualDrag = false;
        m_titlePressAt = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == Qt::NoButton) {
            m_titlePressed = false;
            m_manualDrag = false;
            return false; // the button reports the pointer move
        }
        const QPoint at = mouse->globalPosition().toPoint();
        if (m_manualDrag) {
            move(at - m_dragOffset);
            return true;
        }
        if (!m_titlePressed || (at - m_titlePressAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        // The pointer travelled with the button held: the system's own move takes over.
        m_titlePressed = false;
        QWindow *window = windowHandle();
        if (window && window->startSystemMove())
            return true;
        // No window manager to hand the move to: follow the pointer from where it was pressed.
        m_manualDrag = true;
        m_dragOffset = m_titlePressAt - frameGeometry().topLeft();
        move(at - m_dragOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_titlePressed = false;
        m_manualDrag = false;
        return true;
    default:
        return false;
    }
}

void MainWindow::popUpUnder(QMenu *menu, QWidget *button)
{
    // Top-left corner at the button's left edge, 10 twips below its bottom edge.
    const QPoint local(button->x(), button->y() + button->height() + twips(10));
    menu->popup(mapToGlobal(local));
}

} // namespace velmora
