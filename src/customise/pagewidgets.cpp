#include "customise/pagewidgets.h"

#include <QAction>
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
    label->setTextFormat(Qt::PlainText);
    (new QVBoxLayout(group))->addWidget(label);
    *box = group;
    return label;
}

QPushButton *NewCommandButton(QWidget *page, QAction *command, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text.isEmpty() ? command->text() : text, page);
    button->setObjectName(name);
    button->setToolTip(command->statusTip());
    button->setEnabled(command->isEnabled());
    QObject::connect(button, &QPushButton::clicked, command, &QAction::trigger);
    QObject::connect(command, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
    return button;
}

QHBoxLayout *NewButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}
