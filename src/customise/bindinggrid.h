#pragma once
// TMyBindingGrid: one of the shortcut page's three grids (commands, keys, gesture slots). A row
// dragged from the command grid drops onto a key or slot row, and a key or slot row onto a
// command row; the page hears of each drop through OnDrop. User-interface thread.

#include <QTreeWidget>

#include <functional>

class TMyBindingGrid : public QTreeWidget {
    Q_OBJECT
public:
    enum class Kind { Command, Key, Gesture };

    TMyBindingGrid(Kind kind, QWidget *parent = nullptr);
    Kind GridKind() const { return m_kind; }
    // The current row, -1 when none.
    int CurrentRow() const;
    void SetCurrentRow(int row);

    // A row of the source grid was dropped on a row of this grid.
    std::function<void(TMyBindingGrid *source, int sourceRow, int row)> OnDrop;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The grid a drag comes from, when its rows may drop here.
    TMyBindingGrid *Source(const QDropEvent *event) const;

    Kind m_kind;
};
