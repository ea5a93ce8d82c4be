#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

#include <QLineEdit>

namespace velmora {

class Workspace;

// Draws a subtopic with the used marker in front of it when it has one.
class SubtopicDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The subtopic list `lvSubTopicKeyword`: one column headed "Sub Topic", one selected entry,
// names edited in place (F2, or a click on the selected entry) and handed to a rename check that
// may refuse them. The hand pointer shows while the list has entries.
class SubtopicListView : public QTreeView
{
    Q_OBJECT
public:
    SubtopicListView(Workspace *workspace, QWidget *parent);

    // Decides an in-place edit: given the entry and the committed text, returns whether the entry
    // takes the new text (it then sets it itself).
    using RenameCheck = std::function<bool(int row, const QString &text)>;
    void setRenameCheck(RenameCheck check) { m_renameCheck = std::move(check); }

    // Starts editing the selected entry's name in place.
    void editSelected();
    bool isEditingName() const { return m_editor != nullptr; }
    QLineEdit *nameEditor() const { return m_editor; }

signals:
    void entryClicked(int row);
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followSelection(int row);
    void followRowCount();
    void finishEdit(bool commit);

    Workspace *m_workspace;
    RenameCheck m_renameCheck;
    QPointer<QLineEdit> m_editor;
    int m_editRow = -1;
    int m_pressedSelectedRow = -1;
    bool m_syncing = false;
};

} // namespace velmora
