#pragma once
// Menu helpers every window uses (user-interface thread): clearing a range of a menu's items,
// and an item that stands for a file (a send-to entry, a program to hand a capture to) with the
// file's icon, drawn grey while the file is missing but still chosen like any other item.

#include <QString>
#include <QWidgetAction>

class QMenu;

// Deletes the items of menu from first to last (raised to 0, lowered to the last item; -1 for
// the last), from the last one back, each with its sub-menu's items first.
void ClearMenuItems(QMenu *menu, int first = 0, int last = -1);

class TMyIconMenuItem : public QWidgetAction {
    Q_OBJECT
public:
    // An item captioned caption for the file at path; a null icon takes the file's icon from the
    // desktop's icon theme by its type.
    TMyIconMenuItem(const QString &caption, const QString &path, const QIcon &icon, QObject *parent);
    QString Path() const { return m_path; }
    // Whether the file is there now (asked at every drawing).
    bool TargetExists() const;

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    QString m_path;
};
