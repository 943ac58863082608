#pragma once

#include "Models/ExpandNestedMode.h"
#include "Models/FilterConfiguration.h"
#include "Models/JSONCodingDeclarations.h"
#include "Models/PropertyDefinition.h"
#include "Models/SortConfiguration.h"
#include "Models/TagDefinition.h"
#include "Models/ViewConfiguration.h"
#include "Utilities/Date.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One task list: its schema (property and tag definitions), display settings, place among the
// lists and place in the nesting of lists. Its tasks live in a file of their own.
struct TaskList
{
    QUuid id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> icon; // symbol name, e.g. "checklist"
    QString color; // "#RRGGBB"
    QList<PropertyDefinition> propertyDefinitions;
    QList<TagDefinition> tagDefinitions;
    std::optional<ViewConfiguration> viewConfiguration;
    std::optional<SortConfiguration> sortConfiguration;
    std::optional<FilterConfiguration> filterConfiguration;
    qint64 sortOrder = 0;
    Date createdAt;
    Date updatedAt;
    std::optional<QUuid> parentListId;
    std::optional<QUuid> parentContainerTaskId; // the parent list's task standing for this list
    bool wasNameCustomized = false;
    ExpandNestedMode expandNestedMode = ExpandNestedMode::columns;
    QList<QUuid> expandedPath;

    // Members of the stored object that this version does not know, as the compact JSON text
    // of "key":value pairs joined by commas, written back after the known ones. Not part of the
    // list's value: equality and hashing leave them out.
    QByteArray unknownMembers;

    // A new list with a fresh id, the four system property definitions, a table view
    // configuration and both dates now.
    static TaskList create(const QString &name, const std::optional<QString> &description,
        const std::optional<QString> &icon, const QString &color, qint64 sortOrder,
        const std::optional<QUuid> &parentListId, const std::optional<QUuid> &parentContainerTaskId,
        bool wasNameCustomized);

    // "Status", "Priority", "Due Date" and "Estimated Time", with new ids on every call.
    static QList<PropertyDefinition> defaultPropertyDefinitions();

    // The lists above this one, nearest first, looked up in `lists`. Ends at a parent that is
    // not in `lists`, and at the first list already visited, so a damaged file whose chain
    // loops back still gives a finite answer.
    QList<TaskList> ancestors(const QList<TaskList> &lists) const;

    // Removes the user-defined definition with that id (system ones stay) and stamps the list
    // as changed either way.
    void removePropertyDefinition(const QUuid &definitionId);

    // All eighteen fields, unknownMembers aside.
    bool operator==(const TaskList &other) const;
};

size_t qHash(const TaskList &list, size_t seed = 0);

template<>
struct JsonCoding<TaskList>
{
    static boost::json::value encode(const TaskList &list, const CodingContext &context);
    static TaskList decode(const boost::json::value &value, const CodingContext &context);
};
