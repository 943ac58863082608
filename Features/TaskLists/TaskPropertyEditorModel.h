#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The property editor's working copy of one task. Views read and write it by definition id
// (never by name, which a user may give any text); "Done" takes `editedTask`. Nothing here is
// saved: the caller decides what happens to the edited task.
class TaskPropertyEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Setting the task (a TaskItemGadget) starts a new working copy.
    Q_PROPERTY(QVariant task READ task WRITE setTask NOTIFY taskChanged)
    Q_PROPERTY(QVariant taskList READ taskList WRITE setTaskList NOTIFY taskListChanged)
    // One map per shown definition: definitionId, name, typeName, icon, editor ("text",
    // "number", "hours", "date", "select", "checkbox", "unsupported"), placeholder,
    // includesTime, showsDivider.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY taskListChanged)
    Q_PROPERTY(bool showsDescriptionDivider READ showsDescriptionDivider NOTIFY taskListChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY
            revisionChanged)
    // Grows with every change of the working copy; bindings that call the readers below name
    // it so they are evaluated again.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit TaskPropertyEditorModel(QObject *parent = nullptr);

    QVariant task() const;
    void setTask(const QVariant &task);
    void setTask(const TaskItem &task);
    QVariant taskList() const;
    void setTaskList(const QVariant &list);
    void setTaskList(const TaskList &list);

    QVariantList rows() const;
    bool showsDescriptionDivider() const { return !m_list.propertyDefinitions.isEmpty(); }
    int revision() const { return m_revision; }
    const TaskItem &localTask() const { return m_local; }

    QString descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &text);

    Q_INVOKABLE QVariant editedTask() const;

    Q_INVOKABLE QString textValue(const QString &definitionId) const;
    Q_INVOKABLE void setTextValue(const QString &definitionId, const QString &text);

    Q_INVOKABLE QString numberText(const QString &definitionId) const;
    // Parses in the user's locale; text that is not a finite number changes nothing and
    // answers false.
    Q_INVOKABLE bool commitNumberText(const QString &definitionId, const QString &text);

    Q_INVOKABLE bool booleanValue(const QString &definitionId) const;
    Q_INVOKABLE void setBooleanValue(const QString &definitionId, bool value);

    Q_INVOKABLE bool hasDateValue(const QString &definitionId) const;
    Q_INVOKABLE QString dateDisplayValue(const QString &definitionId) const;
    Q_INVOKABLE QDateTime pickerStartDate(const QString &definitionId) const;
    Q_INVOKABLE void setDateValue(const QString &definitionId, const QDateTime &date);
    Q_INVOKABLE void clearDateValue(const QString &definitionId);

    // The current select value, or undefined.
    Q_INVOKABLE QVariant selectCurrentValue(const QString &definitionId) const;
    // The label: { matched, value, color, hasColor } of the first option equal to the value.
    Q_INVOKABLE QVariantMap selectLabel(const QString &definitionId) const;
    Q_INVOKABLE bool hasSelectOptions(const QString &definitionId) const;
    // { id, value, color, hasColor, checked } per option, in menu order.
    Q_INVOKABLE QVariantList selectOptions(const QString &definitionId) const;
    Q_INVOKABLE void chooseSelectOption(const QString &definitionId, const QString &value);
    Q_INVOKABLE void clearSelectValue(const QString &definitionId);

    // Run when a row comes on screen: the system rows show the task's own fields.
    Q_INVOKABLE void syncSystemPropertyFromTask(const QString &definitionId);

Q_SIGNALS:
    void taskChanged();
    void taskListChanged();
    void revisionChanged();

private:
    const PropertyDefinition *definition(const QString &definitionId) const;
    void touch();

    TaskItem m_task;
    TaskItem m_local;
    TaskList m_list;
    QString m_descriptionText;
    int m_revision = 0;
};
