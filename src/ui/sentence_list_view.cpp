/*
 * Draws and drives the sentence list. The delegate paints each row from the SentenceList model's
 * text and colour and supplies its tool tip. The view binds to the workspace's sentences and turns
 * presses and keys into the workspace commands pressSentenceRow and makeSentenceCurrent. The
 * model, not the view's selection, holds the current row: the view follows it through
 * currentRowChanged by scrolling to it and repainting, and it follows row changes to set the
 * pointer and tool tip. Painting depends on whether the view has the focus, so focus changes
 * repaint the viewport.
 */
#include "sentence_list_view.h"

#include "list_press.h"
#include "workspace/sentence_commands.h"
#include "workspace/sentence_list.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

namespace velmora {

namespace {

// Rows are read up to this many characters when drawn; sentences are shorter.
constexpr int kMaxDrawnCharacters = 500;

} // namespace

// Only a SentenceList model is drawn; with any other model the row is left unpainted. The text is
// cut to kMaxDrawnCharacters and is drawn as a single line from the top-left corner.
void SentenceRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const auto *list = qobject_cast<const SentenceList *>(index.model());
    if (!list)
        return;
    const int row = index.row();
    const QString text = list->text(row).left(kMaxDrawnCharacters);
    const QWidget *view = option.widget;
    // The blended look needs both the model's current row and a focused view, which is why
    // focusInEvent and focusOutEvent repaint.
    const bool currentWithFocus = list->currentRow() == row && view && view->hasFocus();
    const QRect rect = option.rect;

    // Saved and restored so the pen and brush set here do not carry over to the next row.
    painter->save();
    const quint32 colour = list->colour(row);
    if (currentWithFocus) {
        // The current row keeps its own colour, so that a tick stays visible: a light blend with
        // the highlight colour and a frame in it.
        const QColor highlight = option.palette.color(QPalette::Active, QPalette::Highlight);
        painter->fillRect(rect, currentRowColour(QColor::fromRgb(colour), highlight));
        // A colour value of 0 fills the row black, so its text is white; every other colour gets
        // black text.
        painter->setPen(colour == 0 ? Qt::white : Qt::black);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->setPen(QPen(highlight, 1));
        painter->setBrush(Qt::NoBrush);
        // Shrunk by one pixel on the right and bottom so the one-pixel frame lies inside the row.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        painter->fillRect(rect, QColor::fromRgb(colour));
        painter->setPen(colour == 0 ? Qt::white : Qt::black);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    painter->restore();
}

// Moves each channel a quarter of the way from the row's colour to the highlight and rounds. For
// example, a white row (255, 255, 255) with highlight (0, 120, 215) gives (191, 221, 245).
QColor SentenceRowDelegate::currentRowColour(const QColor &row, const QColor &highlight)
{
    constexpr double kHighlightShare = 0.25;
    const auto mix = [](int a, int b) { return qRound(a + (b - a) * kHighlightShare); };
    return QColor(mix(row.red(), highlight.red()), mix(row.green(), highlight.green()),
                  mix(row.blue(), highlight.blue()));
}

QString SentenceRowDelegate::rowToolTip(const QString &sentence)
{
    // Rich text, so that the tool tip wraps a long sentence instead of running off the screen.
    return QStringLiteral("<p>") + sentence.toHtmlEscaped() + QStringLiteral("</p>");
}

QSize SentenceRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Every row is as wide as the list's sideways extent, so the list scrolls over exactly that.
    return QSize(kSentenceListExtent, option.fontMetrics.height());
}

// Handles only tool-tip events and returns true for all of them, so the base delegate's tip never
// shows. The row's tip is tied to option.rect, so it hides once the pointer leaves that row.
bool SentenceRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !view)
        return false;
    // Over a row: its whole sentence, which the row may cut off. Elsewhere: the list's own tip.
    const auto *list = qobject_cast<const SentenceList *>(index.model());
    if (list && index.isValid() && index.row() < list->count())
        QToolTip::showText(event->globalPos(), rowToolTip(list->text(index.row())), view->viewport(),
                           option.rect);
    else
        QToolTip::showText(event->globalPos(), view->toolTip(), view);
    return true;
}

SentenceListView::SentenceListView(Workspace *workspace, QWidget *parent)
    : QListView(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("lstSentence"));
    setAccessibleName(QStringLiteral("Sentences"));
    setModel(&workspace->sentences);
    setItemDelegate(new SentenceRowDelegate(this));
    // Uniform sizes let the view take every row's height from one row, which sizeHint makes one
    // font line tall.
    setUniformItemSizes(true);
    // There is no selection because the current row lives in the model and the delegate draws it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tracking sends mouseMoveEvent with no button held, which keeps the pointer and tool tip
    // current.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);

    SentenceList *list = &workspace->sentences;
    connect(list, &QAbstractItemModel::rowsInserted, this, &SentenceListView::followRowCount);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &SentenceListView::followRowCount);
    connect(list, &QAbstractItemModel::modelReset, this, &SentenceListView::followRowCount);
    connect(list, &SentenceList::currentRowChanged, this, &SentenceListView::followCurrentRow);
    // Sets the pointer and tool tip for rows already present, before any model signal arrives.
    followRowCount();
}

// Sizes at or below 9 pt count as no desktop setting: 10 gives 10, while 9 or 8 give 8.25.
qreal SentenceListView::textPointSize(qreal desktopPointSize)
{
    constexpr qreal kDesignSize = 8.25;
    constexpr qreal kQtFallbackSize = 9.0;
    return desktopPointSize > kQtFallbackSize ? desktopPointSize : kDesignSize;
}

void SentenceListView::followDesktopFontSize()
{
    QFont font = this->font();
    font.setPointSizeF(textPointSize(QApplication::font().pointSizeF()));
    setFont(font);
}

void SentenceListView::followRowCount()
{
    const bool empty = m_workspace->sentences.count() == 0;
    viewport()->setCursor(empty ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setToolTip(sentenceListToolTip(m_workspace->sentences));
}

void SentenceListView::followCurrentRow(int row)
{
    // A row out of range, such as -1 for none, scrolls nowhere. The viewport is still repainted,
    // so the old current row loses its look.
    if (row >= 0 && row < m_workspace->sentences.count())
        scrollTo(model()->index(row, 0));
    viewport()->update();
}

void SentenceListView::mousePressEvent(QMouseEvent *event)
{
    // Only a row of 0 or above reaches the command. The base press is never called, so the view
    // keeps no selection of its own.
    const int row = pressedListRow(this, event);
    if (row >= 0)
        pressSentenceRow(*m_workspace, row);
}

void SentenceListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like any other: it toggles once more.
    mousePressEvent(event);
}

// Left empty so the base class's release handling does not run.
void SentenceListView::mouseReleaseEvent(QMouseEvent *) {}

void SentenceListView::mouseMoveEvent(QMouseEvent *)
{
    // Does not call the base class; each move only refreshes the pointer and tool tip.
    followRowCount();
}

void SentenceListView::keyPressEvent(QKeyEvent *event)
{
    SentenceList &list = m_workspace->sentences;
    const int count = list.count();
    if (count == 0) {
        QListView::keyPressEvent(event);
        return;
    }
    const int current = list.currentRow();
    // Rows per page, at least 1: a viewport 200 pixels high with 13-pixel rows gives 15.
    const int page = qMax(1, viewport()->height() / qMax(1, sizeHintForRow(0)));
    // -2 never reaches the end, because every case below either sets a row or returns.
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Up:
        // With no current row (-1), both Up and Down land on row 0.
        target = qMax(0, current - 1);
        break;
    case Qt::Key_Down:
        target = qMin(count - 1, current + 1);
        break;
    case Qt::Key_PageUp:
        target = qMax(0, current - page);
        break;
    case Qt::Key_PageDown:
        // Clamped to the last row: from row 3 with 15 rows a page, the target is row 18, or the
        // last row if there are fewer.
        target = qMin(count - 1, current < 0 ? page - 1 : current + page);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_Space:
        // Presses the current row, or row 0 when there is none, without moving.
        pressSentenceRow(*m_workspace, current < 0 ? 0 : current);
        return;
    default:
        QListView::keyPressEvent(event);
        return;
    }
    // A keyboard move has the effects of a click on the row, without the tick.
    if (target != current)
        makeSentenceCurrent(*m_workspace, target);
}

void SentenceListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    viewport()->update();
}

void SentenceListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

} // namespace velmora
