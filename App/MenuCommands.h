#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The state behind the menu bar's own commands. Undo and Redo follow the app-wide undo stack:
// whoever owns the stack binds canUndo, canRedo, undoMessage and redoMessage and answers
// undoRequested/redoRequested; until then both items stay disabled. "Show Edge Toggle" reads
// and writes the stored setting "edgeToggleEnabled" (true when absent).
class MenuCommands : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canUndo READ canUndo WRITE setCanUndo NOTIFY undoStateChanged)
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

    bool canUndo() const { return m_canUndo; }
    void setCanUndo(bool canUndo);
    bool canRedo() const { return m_canRedo; }
    void setCanRedo(bool canRedo);
    QString undoMessage() const { return m_undoMessage; }
    void setUndoMessage(const QString &message);
    QString redoMessage() const { return m_redoMessage; }
    void setRedoMessage(const QString &message);
    // "Undo " followed by the newest action's name, or "Undo " alone.
    QString undoTitle() const { return QStringLiteral("Undo ") + m_undoMessage; }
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
    bool m_canUndo = false;
    bool m_canRedo = false;
    QString m_undoMessage;
    QString m_redoMessage;
    bool m_edgeToggleSettingsAvailable = true;
    bool m_lastEdgeToggleEnabled = true;
};
