/*
 * Keeps menu and tool bar actions in step with the command actions they stand for. An item listens
 * to its command's changed and destroyed signals and copies text, icon, tips, check, enabled and
 * visible state in Sync. The command is held by a QPointer, so once it is destroyed Sync treats
 * the item as having no command. Triggering an item triggers the command, then Sync restores the
 * item's check from the command. Separators carry only the two hidden flags, and the free
 * functions route those flags to either kind of item.
 */
#include "widgets/commanditem.h"

TMyCommandItem::TMyCommandItem(const QString &componentName, QAction *command, QObject *parent) : QAction(parent)
{
    setObjectName(componentName);
    // Connected before SetCommand, whose closing Sync shows the command's state at once.
    connect(this, &QAction::triggered, this, &TMyCommandItem::Run);
    SetCommand(command);
}

void TMyCommandItem::SetCommand(QAction *command)
{
    // Drops every connection from the old command, so an item never mirrors two commands.
    if (m_command)
        disconnect(m_command, nullptr, this, nullptr);
    m_command = command;
    if (m_command) {
        connect(m_command, &QAction::changed, this, &TMyCommandItem::Sync);
        connect(m_command, &QObject::destroyed, this, &TMyCommandItem::Sync);
    }
    Sync();
}

void TMyCommandItem::SetUserHidden(bool hidden)
{
    m_userHidden = hidden;
    Sync();
}

void TMyCommandItem::SetProgramHidden(bool hidden)
{
    m_programHidden = hidden;
    Sync();
}

void TMyCommandItem::SetShowsShortcut(bool show)
{
    m_showShortcut = show;
    Sync();
}

void TMyCommandItem::SetOwnCaption(const QString &caption)
{
    m_ownCaption = caption;
    Sync();
}

void TMyCommandItem::SetHolder(bool holder)
{
    m_holder = holder;
    Sync();
}

// The guard stops a nested Sync while the setters below emit their own signals.
void TMyCommandItem::Sync()
{
    if (m_syncing)
        return;
    m_syncing = true;
    QString caption = m_ownCaption;
    // With a command, its visibility joins both hidden flags, so a visible command stays hidden
    // while either flag is set.
    bool visible = !m_userHidden && !m_programHidden;
    if (m_command) {
        if (caption.isEmpty())
            caption = m_command->text();
        // Shortcuts appear only as text after a tab; the item never takes the key itself, and
        // holders show none.
        if (!m_holder && m_showShortcut && !m_command->shortcut().isEmpty())
            caption += QLatin1Char('\t') + m_command->shortcut().toString(QKeySequence::NativeText);
        setIcon(m_command->icon());
        setStatusTip(m_command->statusTip());
        setToolTip(m_command->toolTip());
        visible = visible && m_command->isVisible();
        // A holder stays enabled and uncheckable, so its sub-menu opens whatever state the command
        // is in.
        if (!m_holder) {
            setCheckable(m_command->isCheckable());
            setChecked(m_command->isChecked());
            setEnabled(m_command->isEnabled());
        } else {
            setCheckable(false);
            setEnabled(true);
        }
    }
    setText(caption);
    setVisible(visible);
    m_syncing = false;
}

void TMyCommandItem::Run()
{
    if (m_command && !m_holder)
        m_command->trigger();
    // A radio command that was already on stays on: the item's own toggle is undone here.
    Sync();
}

TMyCommandItem *TMyCommandItem::Clone(const QString &componentName, QObject *parent) const
{
    // The constructor's Sync ran before caption and holder were copied, hence the second Sync; the
    // hidden flags are not copied.
    auto *item = new TMyCommandItem(componentName, m_command, parent);
    item->m_ownCaption = m_ownCaption;
    item->m_holder = m_holder;
    item->m_showShortcut = m_showShortcut;
    item->Sync();
    // Sync sets the enabled state only from a command, so without one it is copied here.
    if (!m_command)
        item->setEnabled(isEnabled());
    return item;
}

TMySeparatorItem::TMySeparatorItem(const QString &componentName, QObject *parent) : QAction(parent)
{
    setObjectName(componentName);
    setSeparator(true);
}

// The separator is visible only while neither flag is set.
void TMySeparatorItem::SetUserHidden(bool hidden)
{
    m_userHidden = hidden;
    setVisible(!m_userHidden && !m_programHidden);
}

void TMySeparatorItem::SetProgramHidden(bool hidden)
{
    m_programHidden = hidden;
    setVisible(!m_userHidden && !m_programHidden);
}

TMySeparatorItem *NewSeparatorItem(const QString &componentName, QObject *parent)
{
    return new TMySeparatorItem(componentName, parent);
}

bool ItemUserHidden(const QAction *item)
{
    if (const auto *command = qobject_cast<const TMyCommandItem *>(item))
        return command->UserHidden();
    if (const auto *separator = qobject_cast<const TMySeparatorItem *>(item))
        return separator->UserHidden();
    return false;
}

// Other actions have no flags, so the hide goes straight to their visibility; a null item is
// ignored.
void SetItemUserHidden(QAction *item, bool hidden)
{
    if (auto *command = qobject_cast<TMyCommandItem *>(item))
        command->SetUserHidden(hidden);
    else if (auto *separator = qobject_cast<TMySeparatorItem *>(item))
        separator->SetUserHidden(hidden);
    else if (item)
        item->setVisible(!hidden);
}

bool ItemProgramHidden(const QAction *item)
{
    if (const auto *command = qobject_cast<const TMyCommandItem *>(item))
        return command->ProgramHidden();
    if (const auto *separator = qobject_cast<const TMySeparatorItem *>(item))
        return separator->ProgramHidden();
    return false;
}

void SetItemProgramHidden(QAction *item, bool hidden)
{
    if (auto *command = qobject_cast<TMyCommandItem *>(item))
        command->SetProgramHidden(hidden);
    else if (auto *separator = qobject_cast<TMySeparatorItem *>(item))
        separator->SetProgramHidden(hidden);
    else if (item)
        item->setVisible(!hidden);
}
