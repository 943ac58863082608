#pragma once

#include "Models/TaskList.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A task list as a QML value, with its schema in a form views can repeat over: each property
// definition as a map (id, name, typeName, icon, width, isSystem), each tag as (id, name, color).
class TaskListGadget
{
    Q_GADGET
    QML_VALUE_TYPE(taskListGadget)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString color READ color CONSTANT)
    Q_PROPERTY(QVariantList propertyDefinitions READ propertyDefinitions CONSTANT)
    Q_PROPERTY(QVariantList tagDefinitions READ tagDefinitions CONSTANT)

public:
    TaskListGadget() = default;
    explicit TaskListGadget(TaskList list) : m_list(std::move(list)), m_valid(true) { }

    static QVariant toVariant(const TaskList &list);
    static std::optional<TaskList> fromVariant(const QVariant &value);
    static QVariantMap definitionMap(const PropertyDefinition &definition);

    const TaskList &list() const { return m_list; }
    // The definition with that id text, if the list has one.
    const PropertyDefinition *definition(const QString &definitionId) const;

    bool isValid() const { return m_valid; }
    QString id() const;
    QString name() const { return m_list.name; }
    QString color() const { return m_list.color; }
    QVariantList propertyDefinitions() const;
    QVariantList tagDefinitions() const;

    bool operator==(const TaskListGadget &) const = default;

private:
    TaskList m_list;
    bool m_valid = false;
};

Q_DECLARE_METATYPE(TaskListGadget)
