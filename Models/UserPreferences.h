#pragma once

#include "Models/JSONCodingDeclarations.h"

#include <QString>

// The user's application preferences. Both texts are kept as written: a theme word this build
// does not know is carried through unchanged rather than replaced.
struct UserPreferences
{
    QString theme = QStringLiteral("system");
    bool notifications = true;
    bool emailSync = true;
    bool calendarSync = true;
    QString defaultCalendarView = QStringLiteral("week");
};

template<>
struct JsonCoding<UserPreferences>
{
    static boost::json::value encode(
        const UserPreferences &preferences, const CodingContext &context);
    // Every key is required; the initial values above never fill a missing one.
    static UserPreferences decode(const boost::json::value &value, const CodingContext &context);
};
