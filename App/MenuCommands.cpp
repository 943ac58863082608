/*
 * Merges two sources of undo into one menu item and mirrors a stored switch as a check mark. The
 * values bound from outside describe the app-wide stack, while the calendar undo manager may hold
 * a deletion that is still pending; that deletion wins in the title and, with one exception, in
 * what Undo runs. Work on the stack is only requested by signal, so its owner must answer.
 */
#include "App/MenuCommands.h"

#include "Features/EdgeToggle/EdgeToggleManager.h"
#include "Features/EdgeToggle/SidebarSettings.h"
#include "Services/CalendarUndoManager.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QSettings>

namespace {
const QString edgeToggleKey = QStringLiteral("edgeToggleEnabled");
}

MenuCommands::MenuCommands(QObject *parent)
    : QObject(parent), m_lastEdgeToggleEnabled(edgeToggleEnabled())
{
    // The section, the settings window and the manager write the key too; the check mark
    // follows them.
    connect(&SidebarSettings::shared(), &SidebarSettings::valuesChanged, this, [this] {
        const bool enabled = edgeToggleEnabled();
        // The signal does not say here which value changed, so the last announced state decides
        // whether the check mark moved.
        if (enabled == m_lastEdgeToggleEnabled)
            return;
        m_lastEdgeToggleEnabled = enabled;
        emit edgeToggleEnabledChanged();
    });
}

void MenuCommands::setCanUndo(bool canUndo)
{
    if (m_canUndo == canUndo)
        return;
    m_canUndo = canUndo;
    emit undoStateChanged();
}

bool MenuCommands::canUndo() const
{
    return m_canUndo || !pendingDeletionName().isEmpty();
}

CalendarUndoManager *MenuCommands::calendarUndoManager() const
{
    return m_calendarUndo;
}

void MenuCommands::setCalendarUndoManager(CalendarUndoManager *manager)
{
    if (m_calendarUndo == manager)
        return;
    if (m_calendarUndo)
        disconnect(m_calendarUndo, nullptr, this, nullptr);
    m_calendarUndo = manager;
    if (m_calendarUndo) {
        connect(m_calendarUndo, &CalendarUndoManager::canUndoChanged, this,
            &MenuCommands::undoStateChanged);
        connect(m_calendarUndo, &CalendarUndoManager::undoMessageChanged, this,
            &MenuCommands::undoStateChanged);
    }
    emit undoStateChanged();
}

// An event titled Lunch gives "Delete Event: Lunch". undo() compares this text with the stack's
// message, so the prefix must match the wording used there.
QString MenuCommands::pendingDeletionName() const
{
    if (!m_calendarUndo || !m_calendarUndo->canUndo())
        return {};
    const auto event = m_calendarUndo->pendingEvent();
    return event ? QStringLiteral("Delete Event: ") + event->title : QString();
}

QString MenuCommands::undoTitle() const
{
    // With a Lunch deletion pending and Rename as the stack's message, the title is "Undo Delete
    // Event: Lunch"; with nothing pending it is "Undo Rename".
    const QString pending = pendingDeletionName();
    return QStringLiteral("Undo ") + (pending.isEmpty() ? m_undoMessage : pending);
}

void MenuCommands::setCanRedo(bool canRedo)
{
    if (m_canRedo == canRedo)
        return;
    m_canRedo = canRedo;
    emit redoStateChanged();
}

void MenuCommands::setUndoMessage(const QString &message)
{
    if (m_undoMessage == message)
        return;
    m_undoMessage = message;
    emit undoStateChanged();
}

void MenuCommands::setRedoMessage(const QString &message)
{
    if (m_redoMessage == message)
        return;
    m_redoMessage = message;
    emit redoStateChanged();
}

bool MenuCommands::edgeToggleEnabled() const
{
    return QSettings().value(edgeToggleKey, true).toBool();
}

void MenuCommands::setEdgeToggleEnabled(bool enabled)
{
    // An absent key reads as true, so switching on for the first time must still pass: only a
    // stored, equal value ends the call here.
    if (edgeToggleEnabled() == enabled && QSettings().contains(edgeToggleKey))
        return;
    QSettings().setValue(edgeToggleKey, enabled);
    // Recorded before the signal and before the manager runs, so a settings change that either
    // causes finds no difference and is not announced twice.
    m_lastEdgeToggleEnabled = enabled;
    emit edgeToggleEnabledChanged();
    // Both write the key themselves, to the value that caused the call, so nothing follows.
    if (enabled)
        EdgeToggleManager::shared().install();
    else
        EdgeToggleManager::shared().uninstall();
}

void MenuCommands::setEdgeToggleSettingsAvailable(bool available)
{
    if (m_edgeToggleSettingsAvailable == available)
        return;
    m_edgeToggleSettingsAvailable = available;
    emit edgeToggleSettingsAvailableChanged();
}

void MenuCommands::undo()
{
    // With "Delete Event: Lunch" pending, a stack whose newest entry has that same text gets the
    // request; with Rename on top, or nothing to undo there, the calendar manager restores the
    // event itself.
    const QString pending = pendingDeletionName();
    // The toast's deletion is also on the app-wide stack; when it is the newest entry there,
    // that entry restores it (through the shared record) and leaves the stack in step.
    if (!pending.isEmpty() && !(m_canUndo && m_undoMessage == pending)) {
        DetachedTask::start(
            m_calendarUndo->performUndo(), lcUndo, QStringLiteral("Undo of the deletion"));
        return;
    }
    if (m_canUndo)
        emit undoRequested();
}

void MenuCommands::redo()
{
    if (m_canRedo)
        emit redoRequested();
}

void MenuCommands::showEdgeToggleSettings()
{
    if (m_edgeToggleSettingsAvailable)
        emit edgeToggleSettingsRequested();
}
