#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The state behind the menu bar's own commands. Undo and Redo follow the app-wide undo stack:
// whoever owns the stack binds canUndo, canRedo, undoMessage and redoMessage and answers
// undoRequested/redoRequested; until then both items stay disabled. "Show Edge Toggle" reads
// and writes the stored setting "edgeToggleEnabled" (true when absent).
class CalendarUndoManager;
Q_MOC_INCLUDE("Services/CalendarUndoManager.h")

class MenuCommands : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canUndo READ canUndo WRITE setCanUndo NOTIFY undoStateChanged)
    Q_PROPERTY(CalendarUndoManager *calendarUndoManager READ calendarUndoManager WRITE
            setCalendarUndoManager NOTIFY undoStateChanged)
    Q_PROPERTY(bool canRedo READ canRedo WRITE setCanRedo NOTIFY redoStateChanged)
    Q_PROPERTY(QString undoMessage READ undoMessage WRITE setUndoMessage NOTIFY undoStateChanged)
    Q_PROPERTY(QString redoMessage READ redoMessage WRITE setRedoMessage NOTIFY redoStateChanged)
    Q_PROPERTY(QString undoTitle READ undoTitle NOTIFY undoStateChanged)
    Q_PROPERTY(QString redoTitle READ redoTitle NOTIFY redoStateChanged)
    Q_PROPERTY(bool edgeToggleEnabled READ edgeToggleEnabled WRITE setEdgeToggleEnabled NOTIFY
            edgeToggleEnabledChanged)
    Q_PROPERTY(bool edgeToggleSettingsAvailable READ edgeToggleSettingsAvailable WRITE
            setEdgeToggleSettingsAvailable NOTIFY edgeToggleSettingsAvailableChanged)

public:
    explicit MenuCommands(QObject *parent = nullptr);

    bool canUndo() const;
    void setCanUndo(bool canUndo);
    CalendarUndoManager *calendarUndoManager() const;
    void setCalendarUndoManager(CalendarUndoManager *manager);
    bool canRedo() const { return m_canRedo; }
    void setCanRedo(bool canRedo);
    QString undoMessage() const { return m_undoMessage; }
    void setUndoMessage(const QString &message);
    QString redoMessage() const { return m_redoMessage; }
    void setRedoMessage(const QString &message);
    // "Undo " followed by the name of what the next Undo takes back, or "Undo " alone.
    QString undoTitle() const;
    QString redoTitle() const { return QStringLiteral("Redo ") + m_redoMessage; }

    bool edgeToggleEnabled() const;
    void setEdgeToggleEnabled(bool enabled);
    bool edgeToggleSettingsAvailable() const { return m_edgeToggleSettingsAvailable; }
    void setEdgeToggleSettingsAvailable(bool available);

    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void showEdgeToggleSettings();

Q_SIGNALS:
    void undoStateChanged();
    void redoStateChanged();
    void edgeToggleEnabledChanged();
    void edgeToggleSettingsAvailableChanged();
    void undoRequested();
    void redoRequested();
    void edgeToggleSettingsRequested();

private:
    // The pending toast's deletion, as the app-wide stack names it; empty when none.
    QString pendingDeletionName() const;

    QPointer<CalendarUndoManager> m_calendarUndo;
    bool m_canUndo = false;
    bool m_canRedo = false;
    QString m_undoMessage;
    QString m_redoMessage;
    bool m_edgeToggleSettingsAvailable = true;
    bool m_lastEdgeToggleEnabled = true;
};
