#include "image_button.h"

#include "pictures.h"

#include <QKeyEvent>
#include <QMargins>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace velmora {

ImageButton::ImageButton(const QString &objectName, const QString &accessibleName, bool focusable,
                         QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setFocusPolicy(focusable ? Qt::TabFocus : Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
}

void ImageButton::showPicture(const QString &fileName)
{
    m_file = fileName;
    m_pixmap = loadPicture(fileName, devicePixelRatioF());
    update();
}

void ImageButton::setPictures(const QString &normal, const QString &hover, const QString &disabled)
{
    m_normalFile = normal;
    m_hoverFile = hover;
    m_disabledFile = disabled;
}

void ImageButton::showHover()
{
    if (m_hoverFile.isEmpty())
        return;
    if (m_file != m_hoverFile)
        showPicture(m_hoverFile);
    m_hoverShowing = true;
}

void ImageButton::restoreNormal()
{
    if (!m_hoverShowing)
        return;
    showPicture(m_normalFile);
    m_hoverShowing = false;
}

void ImageButton::setStretched(bool stretched)
{
    m_stretched = stretched;
    update();
}

void ImageButton::setGrowable(bool growable)
{
    m_growable = growable;
    update();
}

void ImageButton::setFadesWhenDisabled(bool fades)
{
    m_fadesWhenDisabled = fades;
    update();
}

QSize ImageButton::sizeHint() const
{
    if (m_pixmap.isNull())
        return QSize(16, 16);
    return (QSizeF(m_pixmap.size()) / m_pixmap.devicePixelRatio()).toSize();
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_pixmap.isNull()) {
        // Locked controls fade, except where a picture of its own shows the locked state.
        if (!isEnabled() && m_fadesWhenDisabled && (m_disabledFile.isEmpty() || m_file != m_disabledFile))
            painter.setOpacity(0.55);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_stretched);
        const QSize own = sizeHint();
        if (m_stretched) {
            painter.drawPixmap(rect(), m_pixmap);
        } else if (m_growable && size() != own && width() >= own.width() && height() >= own.height()) {
            // Everything but one column and one row near the far edges is drawn at its own size.
            constexpr int kEdge = 8;
            const int right = qMin(kEdge, own.width() - 1);
            const int bottom = qMin(kEdge, own.height() - 1);
            const QMargins keep(own.width() - right - 1, own.height() - bottom - 1, right, bottom);
            qDrawBorderPixmap(&painter, rect(), keep, m_pixmap);
        } else {
            painter.drawPixmap(QPoint(0, 0), m_pixmap);
        }
        painter.setOpacity(1.0);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void ImageButton::mouseMoveEvent(QMouseEvent *event)
{
    emit pointerMoved();
    QAbstractButton::mouseMoveEvent(event);
    // The move was this control's: the window beneath must not see it too.
    event->accept();
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    QAbstractButton::mouseDoubleClickEvent(event);
}

void ImageButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ImageButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace velmora
