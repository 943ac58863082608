#pragma once

#include "Models/TaskList.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A task list as a QML value: the held record itself, so a view that hands it back loses
// nothing. Its schema comes in a form views can repeat over: each property definition as a map
// (id, name, typeName, icon, width, isSystem), each tag as (id, name, color).
class TaskListGadget
{
    Q_GADGET
    QML_VALUE_TYPE(taskListGadget)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    // "" when the list has none.
    Q_PROPERTY(QString description READ description CONSTANT)
    // The symbol name, "" when the list has none.
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString color READ color CONSTANT)
    Q_PROPERTY(qint64 sortOrder READ sortOrder CONSTANT)
    // "" for a top-level list.
    Q_PROPERTY(QString parentListId READ parentListId CONSTANT)
    Q_PROPERTY(QString parentContainerTaskId READ parentContainerTaskId CONSTANT)
    Q_PROPERTY(bool wasNameCustomized READ wasNameCustomized CONSTANT)
    Q_PROPERTY(QString expandNestedMode READ expandNestedMode CONSTANT)
    Q_PROPERTY(QVariantList propertyDefinitions READ propertyDefinitions CONSTANT)
    Q_PROPERTY(QVariantList tagDefinitions READ tagDefinitions CONSTANT)

public:
    TaskListGadget() = default;
    explicit TaskListGadget(TaskList list) : m_list(std::move(list)), m_valid(true) { }

    static QVariant toVariant(const TaskList &list);
    static QVariant toVariant(const std::optional<TaskList> &list);
    static QVariantList toVariantList(const QList<TaskList> &lists);
    static std::optional<TaskList> fromVariant(const QVariant &value);
    static QVariantMap definitionMap(const PropertyDefinition &definition);

    // The list with the given fields replaced, each read as its own type: "name", "description",
    // "icon", "color", "sortOrder", "parentListId", "parentContainerTaskId", "wasNameCustomized",
    // "expandNestedMode" (raw value). A null value removes an optional field; every other field
    // stays. None when a key is not one of these, a value has the wrong kind, or "id" names
    // another list.
    static std::optional<TaskList> edited(TaskList list, const QVariantMap &changes);
    // A property definition from a view: "name" and "type" (raw value) are needed; "id" (a new
    // one when absent), "isRequired", "isSystem" and "width" are read when present.
    static std::optional<PropertyDefinition> definitionFromMap(const QVariantMap &map);

    const TaskList &list() const { return m_list; }
    // The definition with that id text, if the list has one.
    const PropertyDefinition *definition(const QString &definitionId) const;

    bool isValid() const { return m_valid; }
    QString id() const;
    QString name() const { return m_list.name; }
    QString description() const { return m_list.description.value_or(QString()); }
    QString icon() const { return m_list.icon.value_or(QString()); }
    QString color() const { return m_list.color; }
    qint64 sortOrder() const { return m_list.sortOrder; }
    QString parentListId() const;
    QString parentContainerTaskId() const;
    bool wasNameCustomized() const { return m_list.wasNameCustomized; }
    QString expandNestedMode() const;
    QVariantList propertyDefinitions() const;
    QVariantList tagDefinitions() const;

    bool operator==(const TaskListGadget &) const = default;

private:
    TaskList m_list;
    bool m_valid = false;
};

Q_DECLARE_METATYPE(TaskListGadget)
