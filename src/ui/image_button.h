#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

namespace velmora {

// A picture on the window that may act as a button: it shows one picture file at a time (read
// from disk each time it changes), reports every pointer move over it, and can be pressed with
// the mouse or, when it takes the focus, with Space or Enter. A missing picture leaves the
// control empty but usable.
//
// A button owns its pictures: the normal one, the one shown while the pointer is over it, and
// where it has one, the picture of its locked state. The window decides when the pointer came
// over or left (pointer moves over neighbours restore a whole group), the button which picture
// that means.
class ImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    // `accessibleName` is what screen readers announce; a control with `focusable` false is
    // a decoration that the Tab key skips.
    ImageButton(const QString &objectName, const QString &accessibleName, bool focusable, QWidget *parent);

    // Reads `fileName` from the images folder and shows it.
    void showPicture(const QString &fileName);
    QString picture() const { return m_file; }

    // The button's own pictures (an empty hover or disabled picture: none). Setting them shows
    // nothing by itself; `disabled` is shown by whoever locks the button, and unlike other
    // pictures it does not fade.
    void setPictures(const QString &normal, const QString &hover, const QString &disabled = QString());
    QString normalPicture() const { return m_normalFile; }
    QString hoverPicture() const { return m_hoverFile; }

    // The pointer is over the button: shows the hover picture (when there is one) and remembers
    // that it is showing.
    void showHover();
    // Shows the normal picture again when the hover picture is showing; otherwise nothing.
    void restoreNormal();
    // Whether the hover picture put up by showHover() is showing.
    bool isHoverShowing() const { return m_hoverShowing; }
    // Forgets that the hover picture is showing without changing the picture (another picture
    // was put up in its place).
    void forgetHover() { m_hoverShowing = false; }

    // A stretched picture fills the control; otherwise it is drawn at its own size from the
    // top-left corner.
    void setStretched(bool stretched);

    // A growable picture fills a control larger than itself by repeating the column and the row
    // just inside its right and bottom edges, so text and rounded corners keep their shape.
    void setGrowable(bool growable);

    // Whether the picture fades while the control is disabled (the default). A control that
    // keeps its look when locked, such as the title bar, turns this off.
    void setFadesWhenDisabled(bool fades);

    QSize sizeHint() const override;

    // The keyboard focus shows as a ring 2 pixels wide, inset from the edge, in black or white:
    // whichever stands out more from the picture under it (at least 3:1 in contrast for the
    // window's pictures, which are flat and either dark or light).
    static constexpr int kFocusRingWidth = 2;
    // Where the ring lies in a control of `size`: its outer edge, and every pixel it covers.
    static QRect focusRingRect(const QSize &size);
    static QList<QPoint> focusRingPixels(const QSize &size);
    // The ring's colour over `picture` (drawn at the control's size).
    static QColor focusRingColour(const QImage &picture);
    // The contrast ratio of two colours (1 to 21), as accessibility guidelines define it.
    static double contrastRatio(const QColor &a, const QColor &b);
    QColor focusRingColour() const { return m_ringColour; }

signals:
    void pointerMoved();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_file;
    QString m_normalFile;
    QString m_hoverFile;
    QString m_disabledFile;
    bool m_hoverShowing = false;
    QPixmap m_pixmap;
    QColor m_ringColour = Qt::black;
    bool m_stretched = false;
    bool m_growable = false;
    bool m_fadesWhenDisabled = true;
};

} // namespace velmora
