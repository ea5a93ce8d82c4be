#pragma once

#include <QMouseEvent>

namespace velmora {

// A mouse press on one of the window's lists: a right press asks for the list's context menu, a
// left press gives the list the focus. Returns the row a left press lands on; -1 for any other
// press, or a left press beside the rows.
template <class ListView> int pressedListRow(ListView *view, QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit view->contextMenuWanted(event->globalPosition().toPoint());
        return -1;
    }
    if (event->button() != Qt::LeftButton)
        return -1;
    view->setFocus(Qt::MouseFocusReason);
    const QModelIndex index = view->indexAt(event->position().toPoint());
    return index.isValid() ? index.row() : -1;
}

} // namespace velmora
