/*
 * Shows the workspace's subtopics in a one-column tree view whose delegate puts a 16-pixel used
 * marker, or a blank of that size, before each name. The SubtopicList model holds the one selected
 * entry. The view copies it into its selection model through followSelection and copies keyboard
 * moves back with setSelected, while m_syncing stops the echo. Names are edited in a QLineEdit
 * laid over the row, and committing hands the row and text to the rename check, which decides and
 * applies the change.
 */
#include "subtopic_list_view.h"

#include "list_press.h"
#include "pictures.h"
#include "workspace/subtopic_list.h"
#include "workspace/workspace.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace velmora {

void SubtopicDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = QSize(16, 16);
    if (index.data(SubtopicList::UsedRole).toBool()) {
        // The marker is loaded for the widget's device pixel ratio, or 1.0 when there is no
        // widget.
        const qreal dpr = option->widget ? option->widget->devicePixelRatioF() : 1.0;
        option->icon = QIcon(loadPicture(QStringLiteral("used_marker.gif"), dpr));
    } else {
        // Entries without the marker keep the marker's room, so names stay aligned.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        option->icon = QIcon(blank);
    }
}

SubtopicListView::SubtopicListView(Workspace *workspace, QWidget *parent)
    : QTreeView(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("lvSubTopicKeyword"));
    setAccessibleName(QStringLiteral("Sub Topic"));
    setModel(&workspace->subtopics);
    setItemDelegate(new SubtopicDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    setAllColumnsShowFocus(true);

    SubtopicList *list = &workspace->subtopics;
    connect(list, &SubtopicList::selectedChanged, this, &SubtopicListView::followSelection);
    connect(list, &QAbstractItemModel::rowsInserted, this, &SubtopicListView::followRowCount);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &SubtopicListView::followRowCount);
    connect(list, &QAbstractItemModel::modelReset, this, &SubtopicListView::followRowCount);
    // A reset or a row change can alter the view's selection, so the model's selected entry is
    // applied again after each.
    connect(list, &QAbstractItemModel::modelReset, this,
            [this] { followSelection(m_workspace->subtopics.selected()); });
    connect(list, &QAbstractItemModel::rowsRemoved, this,
            [this] { followSelection(m_workspace->subtopics.selected()); });
    connect(list, &QAbstractItemModel::rowsInserted, this,
            [this] { followSelection(m_workspace->subtopics.selected()); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // Keyboard moves select too; the model keeps the one selected entry.
        if (!m_syncing && current.isValid())
            m_workspace->subtopics.setSelected(current.row());
    });
    followRowCount();
    followSelection(list->selected());
}

void SubtopicListView::followSelection(int row)
{
    // Set while the view's selection is written from the model, so the currentChanged handler does
    // not send the same row back.
    m_syncing = true;
    if (row >= 0 && row < m_workspace->subtopics.count()) {
        const QModelIndex index = model()->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        // A row out of range, such as -1 for none, clears the view's selection.
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

void SubtopicListView::followRowCount()
{
    viewport()->setCursor(m_workspace->subtopics.count() > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SubtopicListView::mousePressEvent(QMouseEvent *event)
{
    // A press during a name edit commits the edit first.
    if (m_editor)
        finishEdit(true);
    // The base press is not called, so the selection changes only through the model, which
    // followSelection then shows.
    const int row = pressedListRow(this, event);
    if (row >= 0)
        m_workspace->subtopics.setSelected(row);
}

void SubtopicListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Sends the model's selected entry, which may be -1, for any left release inside the viewport.
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
        emit entryClicked(m_workspace->subtopics.selected());
}

void SubtopicListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Off any entry, a double click does nothing.
    if (index.isValid()) {
        m_workspace->subtopics.setSelected(index.row());
        editSelected();
    }
}

void SubtopicListView::mouseMoveEvent(QMouseEvent *event)
{
    // Unlike the sentence list, this view still passes the move to the base class.
    followRowCount();
    QTreeView::mouseMoveEvent(event);
}

void SubtopicListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        editSelected();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit entryClicked(m_workspace->subtopics.selected());
        return;
    case Qt::Key_Menu: {
        // Opens at the centre of the selected entry, or of row 0 when none is selected. With no
        // visible rectangle, as in an empty list, it opens 4 pixels in from the viewport's corner.
        const QRect r = visualRect(model()->index(qMax(0, m_workspace->subtopics.selected()), 0));
        emit contextMenuWanted(viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint(4, 4)));
        return;
    }
    default:
        QTreeView::keyPressEvent(event);
    }
}

void SubtopicListView::editSelected()
{
    const int row = m_workspace->subtopics.selected();
    // Does nothing without a valid selected entry or while an editor is already open.
    if (row < 0 || row >= m_workspace->subtopics.count() || m_editor)
        return;
    m_editRow = row;
    m_editor = new QLineEdit(viewport());
    m_editor->setObjectName(QStringLiteral("subtopicNameEditor"));
    m_editor->setText(m_workspace->subtopics.text(row));
    m_editor->selectAll();
    QRect r = visualRect(model()->index(row, 0));
    // The editor starts 20 pixels in, clear of the 16-pixel marker.
    r.setLeft(r.left() + 20);
    m_editor->setGeometry(r);
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool SubtopicListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Esc and Enter belong to the editor, not to the window's shortcuts (Esc also
            // stops a search under way).
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Accepting the override keeps the key from the window's shortcuts, so it arrives
                // here as a KeyPress.
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                finishEdit(true);
                return true;
            }
            if (key == Qt::Key_Escape) {
                finishEdit(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Losing the focus commits, and the event still goes on to the editor.
            finishEdit(true);
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void SubtopicListView::finishEdit(bool commit)
{
    if (!m_editor)
        return;
    // m_editor is cleared first, so a nested call, such as one from a FocusOut while hiding,
    // returns at once.
    QLineEdit *editor = m_editor;
    m_editor = nullptr;
    const QString text = editor->text();
    const int row = m_editRow;
    m_editRow = -1;
    editor->removeEventFilter(this);
    editor->hide();
    // Deleted later because this may run inside the editor's own event handling.
    editor->deleteLater();
    setFocus(Qt::OtherFocusReason);
    // The row is checked again in case rows went away during the edit. With no rename check set,
    // the text is dropped.
    if (commit && row >= 0 && row < m_workspace->subtopics.count() && m_renameCheck)
        m_renameCheck(row, text);
}

} // namespace velmora
