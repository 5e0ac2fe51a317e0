/*
 * Clears ranges of a menu's items and draws menu items that stand for files as custom rows.
 * ClearMenuItems walks the range from its end backward, empties each sub-menu recursively before
 * removing the item that holds it, and deletes only objects that the menu owns or that have no
 * parent. TMyIconMenuItem is a QWidgetAction whose createWidget gives each menu its own
 * T_MyIconItemRow. The row reads the item's text, icon and TargetExists at every paint, and a
 * left-button release inside it triggers the item and closes every enclosing QMenu.
 */
#include "widgets/menuitems.h"

#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

void ClearMenuItems(QMenu *menu, int first, int last)
{
    if (!menu)
        return;
    const QList<QAction *> items = menu->actions();
    first = std::max(first, 0);
    // A negative last means the last item, and a larger one is clamped: with 5 items, both 9 and
    // -1 become 4; with no items last becomes -1 and the loop does not run.
    last = last < 0 ? int(items.size()) - 1 : std::min(last, int(items.size()) - 1);
    for (int i = last; i >= first; --i) {
        QAction *item = items[i];
        if (QMenu *sub = item->menu()) {
            ClearMenuItems(sub);
            if (sub->parent() == menu)
                sub->deleteLater();
        }
        menu->removeAction(item);
        // An item parented elsewhere, such as a command shared with other menus, is only taken out
        // of this menu and is not deleted.
        if (item->parent() == menu || !item->parent())
            item->deleteLater();
    }
}

namespace {

// The row of an icon item: highlighted under the mouse, its text grey while the file is missing.
class T_MyIconItemRow : public QWidget {
public:
    T_MyIconItemRow(TMyIconMenuItem *item, QWidget *parent) : QWidget(parent), m_item(item)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        // Rows are at least 20 pixels tall; the width is a square icon cell as wide as the row is
        // tall, a 2-pixel gap, the caption's width and 16 pixels to spare.
        const int height = std::max(fontMetrics().height() + 6, 20);
        return QSize(height + 2 + fontMetrics().horizontalAdvance(m_item->text()) + 16, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool hot = underMouse();
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        if (hot)
            painter.fillRect(rect(), palette().brush(group, QPalette::Highlight));
        const int square = height();
        const QIcon icon = m_item->icon();
        icon.paint(&painter, QRect(0, 0, square, square).adjusted(2, 2, -2, -2));
        QColor text = palette().color(group, hot ? QPalette::HighlightedText : QPalette::WindowText);
        // Under the mouse the highlighted text colour wins, even when the file is missing.
        if (!hot && !m_item->TargetExists())
            text = palette().color(QPalette::Disabled, QPalette::WindowText);
        painter.setPen(text);
        painter.drawText(rect().adjusted(square + 2, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, m_item->text());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_item->trigger();
            // Every QMenu up the parent chain is closed, so a row in a nested sub-menu also closes
            // the menus above it.
            for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
                if (auto *menu = qobject_cast<QMenu *>(w))
                    menu->close();
            }
        }
    }

private:
    TMyIconMenuItem *m_item;
};

} // namespace

TMyIconMenuItem::TMyIconMenuItem(const QString &caption, const QString &path, const QIcon &icon, QObject *parent)
    : QWidgetAction(parent), m_path(path)
{
    setText(caption);
    setStatusTip(path);
    setIcon(icon.isNull() ? QIcon::fromTheme(QMimeDatabase().mimeTypeForFile(path).iconName()) : icon);
}

bool TMyIconMenuItem::TargetExists() const { return QFileInfo::exists(m_path); }

QWidget *TMyIconMenuItem::createWidget(QWidget *parent) { return new T_MyIconItemRow(this, parent); }
