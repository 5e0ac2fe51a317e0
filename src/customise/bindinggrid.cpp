/*
 * A flat tree widget whose rows can be dragged onto rows of a grid of the opposite kind. startDrag
 * packs the current row's number into private mime data. The enter, move and drop events each ask
 * Source whether the drag comes from a grid that may drop here. dropEvent reads the row back and
 * reports the source grid, source row and target row through OnDrop; the grid itself changes no
 * rows.
 */
#include "customise/bindinggrid.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

namespace {

const QString kRowMime = QStringLiteral("application/x-tavio-binding-row");

} // namespace

TMyBindingGrid::TMyBindingGrid(Kind kind, QWidget *parent) : QTreeWidget(parent), m_kind(kind)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Link is the default; startDrag offers link and copy with link preferred, and
    // acceptProposedAction keeps whichever action the drag proposes.
    setDefaultDropAction(Qt::LinkAction);
    header()->setSectionsMovable(false);
}

int TMyBindingGrid::CurrentRow() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

void TMyBindingGrid::SetCurrentRow(int row)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        setCurrentItem(item);
}

void TMyBindingGrid::startDrag(Qt::DropActions)
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    auto *data = new QMimeData;
    // Only the row number travels; the receiver reads it back with toInt and resolves it against
    // the source grid taken from the event.
    data->setData(kRowMime, QByteArray::number(row));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
}

TMyBindingGrid *TMyBindingGrid::Source(const QDropEvent *event) const
{
    auto *source = qobject_cast<TMyBindingGrid *>(event->source());
    if (!source || !event->mimeData()->hasFormat(kRowMime))
        return nullptr;
    // Commands go onto keys and slots, keys and slots onto commands.
    const bool fromCommands = source->m_kind == Kind::Command;
    const bool toCommands = m_kind == Kind::Command;
    return fromCommands != toCommands ? source : nullptr;
}

void TMyBindingGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (Source(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMyBindingGrid::dragMoveEvent(QDragMoveEvent *event)
{
    // Over empty space below the last row the drag is refused, so the cursor never promises a drop
    // that dropEvent would ignore.
    if (Source(event) && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMyBindingGrid::dropEvent(QDropEvent *event)
{
    TMyBindingGrid *source = Source(event);
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (!source || !target) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const int sourceRow = event->mimeData()->data(kRowMime).toInt();
    const int row = indexOfTopLevelItem(target);
    if (OnDrop)
        OnDrop(source, sourceRow, row);
}
