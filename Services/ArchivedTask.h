/*
 * Defines the record of a deleted task together with the text form of its deletion reasons and the
 * declaration of its JSON coding.
 */
#pragma once

#include "Models/JSONCoding.h"
#include "Models/TaskItem.h"
#include "Utilities/Date.h"
#include "Utilities/RawValueEnum.h"

#include <QString>
#include <QUuid>

// One deleted task as the deleted-tasks archive keeps it: the whole task, the list it came
// from and why it went.
struct ArchivedTask
{
    enum class DeletionSource {
        user,
        autoComplete,
        listDeletion,
        migration,
        cleanup,
    };

    TaskItem task;
    QUuid taskListId;
    QString taskListName;
    Date deletionDate;
    DeletionSource deletedBy = DeletionSource::user;

    // Defaulted, so a field added later takes part in the comparison without further work.
    bool operator==(const ArchivedTask &) const = default;
};

template<>
struct RawValueTable<ArchivedTask::DeletionSource>
{
    static constexpr std::string_view typeName = "DeletionSource";
    static constexpr bool hasAllCases = true;
    // The strings carry no enumerator names, so position is the only link: autoComplete is 1 and
    // its text stands at index 1. A new reason needs its string at the same place.
    static constexpr std::array<std::string_view, 5> rawValues = {
        "user",
        "auto_complete",
        "list_deletion",
        "migration",
        "cleanup",
    };
};

template<>
struct JsonCoding<ArchivedTask>
{
    static boost::json::value encode(const ArchivedTask &entry, const CodingContext &context);
    static ArchivedTask decode(const boost::json::value &value, const CodingContext &context);
};
