#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace velmora {

class Workspace;

// Draws the rows of the sentence list: the current row in the highlight colours with a focus
// rectangle while the list has the focus, every other row on its own colour (white text on a
// row never coloured, black otherwise), text from the top-left corner, no check box, no icon.
class SentenceRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Over a row, the tool tip is the row's whole sentence; elsewhere the list's own tool tip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The background of the current row while the list has the focus: the row's own colour with
    // a quarter of the highlight colour, so that a ticked row still looks ticked.
    static QColor currentRowColour(const QColor &row, const QColor &highlight);
    // The tool tip over a row.
    static QString rowToolTip(const QString &sentence);
};

// The sentence list `lstSentence`, bound to the workspace's sentence model. A left press
// toggles the pressed row once (through the core command), a right press asks for the context
// menu, the arrow keys move the current row; the pointer and tool tip follow the row count.
class SentenceListView : public QListView
{
    Q_OBJECT
public:
    SentenceListView(Workspace *workspace, QWidget *parent);

    // The size of the list's text: 8.25 pt, or the desktop's font size where the writer's desktop
    // sets a larger one. Qt takes 9 pt where no desktop sets a size, so only a size above that
    // counts as the desktop's. Rows grow with the text.
    static qreal textPointSize(qreal desktopPointSize);
    // Gives the list that size (from the application's font, which follows the desktop's).
    void followDesktopFontSize();

signals:
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void followRowCount();
    void followCurrentRow(int row);

    Workspace *m_workspace;
};

} // namespace velmora
