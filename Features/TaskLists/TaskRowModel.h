#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The working copy of one table row and everything the row shows of it. The copy follows the
// table's task whenever that changes (so an edit is always made on the current task); edits by
// the user are reported through `updated`, refreshes from the table are not.
class TaskRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant task READ task WRITE setTask NOTIFY taskChanged)
    Q_PROPERTY(QVariant taskList READ taskList WRITE setTaskList NOTIFY taskListChanged)
    Q_PROPERTY(QVariant localTask READ localTask NOTIFY localTaskChanged)
    Q_PROPERTY(QString title READ title NOTIFY localTaskChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY localTaskChanged)
    Q_PROPERTY(QString statusColorRole READ statusColorRole NOTIFY localTaskChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY localTaskChanged)
    Q_PROPERTY(bool isImportant READ isImportant NOTIFY localTaskChanged)
    Q_PROPERTY(QString priorityBadge READ priorityBadge NOTIFY localTaskChanged)
    Q_PROPERTY(QVariantList tagChips READ tagChips NOTIFY localTaskChanged)
    Q_PROPERTY(QString tagOverflowText READ tagOverflowText NOTIFY localTaskChanged)
    Q_PROPERTY(QStringList chipTexts READ chipTexts NOTIFY localTaskChanged)
    // The definitions that get a chip, as maps (PropertiesFlowLayout's `properties`).
    Q_PROPERTY(QVariantList displayedProperties READ displayedProperties NOTIFY localTaskChanged)
    // One map per definition of the list: definitionId, name, cell ("text", "number", "date",
    // "select", "checkbox", "none").
    Q_PROPERTY(QVariantList cells READ cells NOTIFY taskListChanged)
    Q_PROPERTY(int revision READ revision NOTIFY localTaskChanged)

public:
    explicit TaskRowModel(QObject *parent = nullptr);

    QVariant task() const;
    void setTask(const QVariant &task);
    void setTask(const TaskItem &task);
    QVariant taskList() const;
    void setTaskList(const QVariant &list);
    void setTaskList(const TaskList &list);
    QVariant localTask() const;
    const TaskItem &current() const { return m_local; }

    QString title() const { return m_local.title; }
    QString statusSymbol() const;
    QString statusColorRole() const;
    bool isCompleted() const { return m_local.status == TaskStatus::completed; }
    bool isImportant() const { return m_local.isImportant; }
    QString priorityBadge() const;
    QVariantList tagChips() const;
    QString tagOverflowText() const;
    QStringList chipTexts() const;
    QVariantList displayedProperties() const;
    QVariantList cells() const;
    int revision() const { return m_revision; }

    Q_INVOKABLE QString cellDisplayText(const QString &definitionId) const;
    Q_INVOKABLE bool cellHasValue(const QString &definitionId) const;
    // What a text or number field holds when it opens: the stored value when it is of the
    // field's kind, else the field's previous text.
    Q_INVOKABLE QString textCellLoad(const QString &definitionId, const QString &previous) const;
    Q_INVOKABLE QString numberCellLoad(const QString &definitionId, const QString &previous) const;
    Q_INVOKABLE void commitText(const QString &definitionId, const QString &text);
    // False, and nothing written, for text that is not one finite plain number.
    Q_INVOKABLE bool commitNumberText(const QString &definitionId, const QString &text);
    Q_INVOKABLE QVariant cellDate(const QString &definitionId) const;
    Q_INVOKABLE void pickDate(const QString &definitionId, const QDateTime &date);
    Q_INVOKABLE bool checkboxChecked(const QString &definitionId) const;
    Q_INVOKABLE void toggleCheckbox(const QString &definitionId);
    Q_INVOKABLE QVariantMap selectLabel(const QString &definitionId) const;
    Q_INVOKABLE QVariantList selectItems(const QString &definitionId) const;
    Q_INVOKABLE void chooseSelect(const QString &definitionId, const QString &value);

    Q_INVOKABLE void setTitle(const QString &title);
    // Whether the title, trimmed, says anything: Return then reports and starts the next task.
    Q_INVOKABLE bool hasTitle() const;
    Q_INVOKABLE void toggleImportant();
    // Before the property editor opens: the system properties are written from the fields.
    Q_INVOKABLE QVariant prepareEditor();
    Q_INVOKABLE void applyEdited(const QVariant &task);
    // Hands the current copy up once more (Return, focus loss, "Done", the star).
    Q_INVOKABLE void report();

Q_SIGNALS:
    void taskChanged();
    void taskListChanged();
    void localTaskChanged();
    void updated(const QVariant &task);

private:
    const PropertyDefinition *definition(const QString &definitionId) const;
    std::optional<PropertyValue> valueOf(const QString &definitionId) const;
    void store(const PropertyDefinition &definition, const PropertyValue &value);
    void change(const TaskItem &task);

    TaskItem m_task;
    TaskItem m_local;
    TaskList m_list;
    int m_revision = 0;
};
