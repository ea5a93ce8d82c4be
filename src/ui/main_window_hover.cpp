// Title bar, caption buttons, menu-bar pop-ups and which image buttons show their hover pictures.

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
    for (ImageButton *button : findChildren<ImageButton *>(Qt::FindDirectChildrenOnly)) {
        if (!button->hoverPicture().isEmpty())
            connect(button, &ImageButton::pointerMoved, this, [this, button] { hoverOver(button); });
    }
    connect(m_imgBackGround, &ImageButton::pointerMoved, this, &MainWindow::restoreAllExceptCaption);
    connect(m_imgMenuBar, &ImageButton::pointerMoved, this, &MainWindow::restoreMenuButtons);
    connect(m_imgTitleBar, &ImageButton::pointerMoved, this, &MainWindow::restoreCaptionButtons);

    connect(m_imgMinimizeButton, &QAbstractButton::clicked, this, [this] { showMinimized(); });
    connect(m_imgMinMaxButton, &QAbstractButton::clicked, this, &MainWindow::minMaxClicked);
    connect(m_imgTitleBar, &ImageButton::doubleClicked, this, [this] {
        flipLayoutMaximized();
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
                other->restoreNormal();
        }
    }
    button->showHover();
}

void MainWindow::restoreAllExceptCaption()
{
    for (ImageButton *button : findChildren<ImageButton *>(Qt::FindDirectChildrenOnly)) {
        if (!m_captionButtons.contains(button))
            button->restoreNormal();
    }
}

void MainWindow::restoreCaptionButtons()
{
    for (ImageButton *button : std::as_const(m_captionButtons))
        button->restoreNormal();
}

void MainWindow::restoreMenuButtons()
{
    for (ImageButton *button : std::as_const(m_menuButtons))
        button->restoreNormal();
}

bool MainWindow::hoverFlag(const QString &buttonName) const
{
    const auto *button = findChild<ImageButton *>(buttonName, Qt::FindDirectChildrenOnly);
    return button && button->isHoverShowing();
}

void MainWindow::clearResearchHover()
{
    m_imgResearch->forgetHover();
}

void MainWindow::flipLayoutMaximized()
{
    m_layoutMaximized = !m_layoutMaximized;
    // The button shows what a click does: maximise in the normal layout, restore in the other.
    if (m_layoutMaximized)
        m_imgMinMaxButton->setPictures(QStringLiteral("min_fixed_size_btn.gif"),
                                       QStringLiteral("min_fixed_size_btn_ovr.gif"));
    else
        m_imgMinMaxButton->setPictures(QStringLiteral("max_btn.gif"), QStringLiteral("max_btn_ovr.gif"));
}

void MainWindow::minMaxClicked()
{
    flipLayoutMaximized();
    m_imgMinMaxButton->showHover();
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
