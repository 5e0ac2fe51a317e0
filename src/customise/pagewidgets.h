#pragma once
// Controls that the customise window's pages share: the command hint box and buttons that run
// a command of the page.

#include <QString>

#include <initializer_list>

class QAction;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The "コマンドヒント" box (grpHint) holding the plain-text label lblHint, which it returns.
QLabel *NewHintBox(QWidget *page, QGroupBox **box);

// A button named name that runs the command, shows its hint as a tool tip and follows its
// enabled state; its text is the command's caption unless one is given.
QPushButton *NewCommandButton(QWidget *page, QAction *command, const QString &name, const QString &text = QString());

// The buttons in a row aligned to the right.
QHBoxLayout *NewButtonRow(std::initializer_list<QPushButton *> buttons);

// The page's title row pnlTitle: "選択" and the combo box (named comboName) that chooses what the
// page edits, which it returns.
QComboBox *NewSelectionRow(QWidget *page, QWidget **panel, const QString &comboName);
