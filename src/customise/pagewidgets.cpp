/*
 * Small factories shared by the customise pages. Each one creates widgets parented to the page and
 * returns the piece the caller goes on to wire up. Where a container must also be placed in a
 * layout, it is handed back through a pointer out-parameter.
 */
#include "customise/pagewidgets.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel *NewHintBox(QWidget *page, QGroupBox **box)
{
    auto *group = new QGroupBox(QStringLiteral("コマンドヒント"), page);
    group->setObjectName(QStringLiteral("grpHint"));
    auto *label = new QLabel(group);
    label->setObjectName(QStringLiteral("lblHint"));
    // Plain text, so a hint containing markup is shown exactly as written.
    label->setTextFormat(Qt::PlainText);
    (new QVBoxLayout(group))->addWidget(label);
    *box = group;
    return label;
}

QPushButton *NewCommandButton(QWidget *page, QAction *command, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text.isEmpty() ? command->text() : text, page);
    button->setObjectName(name);
    // The tool tip is taken from the command's status tip, not from its tool tip.
    button->setToolTip(command->statusTip());
    button->setEnabled(command->isEnabled());
    QObject::connect(button, &QPushButton::clicked, command, &QAction::trigger);
    // With button as the context, the connection goes away together with the button.
    QObject::connect(command, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
    return button;
}

QHBoxLayout *NewButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    // The leading stretch pushes all the buttons to the right edge.
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

QComboBox *NewSelectionRow(QWidget *page, QWidget **panel, const QString &comboName)
{
    auto *title = new QWidget(page);
    title->setObjectName(QStringLiteral("pnlTitle"));
    auto *row = new QHBoxLayout(title);
    // Zero margins let the row line up with the page's other controls.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("選択"), title));
    auto *combo = new QComboBox(title);
    combo->setObjectName(comboName);
    row->addWidget(combo, 1);
    *panel = title;
    return combo;
}
