/*
 * Shows a picture file as a clickable control with a keyboard focus ring. showPicture loads the
 * pixmap and, for focusable buttons, picks the ring colour from the picture's pixels under the
 * ring. paintEvent draws the pixmap stretched, grown by border slicing or at its own size, fades
 * it when disabled, and adds the ring while focused. showHover and restoreNormal swap between the
 * stored picture names, with m_hoverShowing recording whether the hover one is up.
 */
#include "image_button.h"

#include "pictures.h"

#include <QImage>
#include <QKeyEvent>
#include <QMargins>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include <cmath>

namespace velmora {

ImageButton::ImageButton(const QString &objectName, const QString &accessibleName, bool focusable,
                         QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setFocusPolicy(focusable ? Qt::TabFocus : Qt::NoFocus);
    setMouseTracking(true);
    // Mouse tracking delivers moves with no button held, so pointerMoved fires on every pass; the
    // style's own hover state stays off.
    setAttribute(Qt::WA_Hover, false);
}

void ImageButton::showPicture(const QString &fileName)
{
    m_file = fileName;
    m_pixmap = loadPicture(fileName, devicePixelRatioF());
    // The image is scaled to sizeHint, the logical size, so the ring's pixel coordinates match the
    // picture as drawn at any device pixel ratio.
    if (!m_pixmap.isNull() && focusPolicy() != Qt::NoFocus)
        m_ringColour = focusRingColour(m_pixmap.toImage().scaled(sizeHint()));
    update();
}

QRect ImageButton::focusRingRect(const QSize &size)
{
    // Small controls (the caption buttons) keep more of their glyph with the ring nearer the edge.
    const int inset = qMin(size.width(), size.height()) < 20 ? 0 : 2;
    return QRect(QPoint(0, 0), size).adjusted(inset, inset, -inset, -inset);
}

QList<QPoint> ImageButton::focusRingPixels(const QSize &size)
{
    const QRect ring = focusRingRect(size);
    // The pixels are the band between the ring and the inner rect. At 24x24, inset 2 gives ring
    // (2,2)-(21,21) and inner (4,4)-(19,19), so 400 - 256 = 144 pixels.
    const QRect inner = ring.adjusted(kFocusRingWidth, kFocusRingWidth, -kFocusRingWidth, -kFocusRingWidth);
    QList<QPoint> pixels;
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (!inner.contains(x, y))
                pixels.append(QPoint(x, y));
        }
    }
    return pixels;
}

double ImageButton::contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            v /= 255.0;
            // Each channel is linearised for relative luminance; white against black then gives (1
            // + 0.05) / (0 + 0.05) = 21, the top of the range.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor ImageButton::focusRingColour(const QImage &picture)
{
    // The picture's colour where the ring goes: the mean of the pixels along the ring's band.
    double red = 0, green = 0, blue = 0;
    int count = 0;
    for (const QPoint &p : focusRingPixels(picture.size())) {
        const QColor c = picture.pixelColor(p);
        red += c.red();
        green += c.green();
        blue += c.blue();
        ++count;
    }
    if (count == 0)
        return Qt::black;
    const QColor under(qRound(red / count), qRound(green / count), qRound(blue / count));
    // Ties go to black. Under mid-grey (128,128,128) the luminance is about 0.22, so white scores
    // about 3.9 and black about 5.3, and black wins.
    return contrastRatio(Qt::white, under) > contrastRatio(Qt::black, under) ? QColor(Qt::white)
                                                                             : QColor(Qt::black);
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
    // Reloading from disk is skipped when the hover picture is already up, but it is still
    // recorded as showing.
    if (m_file != m_hoverFile)
        showPicture(m_hoverFile);
    m_hoverShowing = true;
}

void ImageButton::restoreNormal()
{
    // After forgetHover, the picture put up in the hover picture's place is left alone.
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
    // The hint is in logical pixels: a 64x32 pixmap loaded at device pixel ratio 2 gives 32x16.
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
            // Only the column and row at width-right-1 and height-bottom-1 are stretched by
            // qDrawBorderPixmap. A 100x40 picture gives margins 91, 31, 8, 8; a picture under 9
            // pixels wide stretches column 0.
            const QMargins keep(own.width() - right - 1, own.height() - bottom - 1, right, bottom);
            qDrawBorderPixmap(&painter, rect(), keep, m_pixmap);
        } else {
            painter.drawPixmap(QPoint(0, 0), m_pixmap);
        }
        painter.setOpacity(1.0);
    }
    if (hasFocus()) {
        const QRect ring = focusRingRect(size());
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(m_ringColour, kFocusRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 2 covers a pixel on each side of its line.
        painter.drawRect(QRectF(ring).adjusted(1, 1, -1, -1));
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
    // Return and Enter without modifiers press the button like a click; with any modifier the key
    // goes on to the base class.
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
    // The repaint makes the fade of a disabled picture appear or go at once.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace velmora
