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
    // The list's tool tip is the same over every row.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// The sentence list `lstSentence`, bound to the workspace's sentence model. A left press
// toggles the pressed row once (through the core command), a right press asks for the context
// menu, the arrow keys move the current row; the pointer and tool tip follow the row count.
class SentenceListView : public QListView
{
    Q_OBJECT
public:
    SentenceListView(Workspace *workspace, QWidget *parent);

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
