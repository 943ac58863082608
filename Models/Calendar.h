#pragma once

#include "Models/CalendarAccessRole.h"
#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"

#include <QColor>
#include <QString>

#include <optional>

// One calendar the user can show events from: a Google calendar, a system calendar or the
// offline calendar. Colours are kept as the hex texts the source gave.
struct Calendar
{
    QString id;
    // Present exactly for Google calendars; writes are routed to Google by its presence.
    std::optional<QString> googleCalendarId;
    QString name;
    std::optional<QString> description;
    std::optional<QString> location;
    CalendarAccessRole accessRole = CalendarAccessRole::reader;
    bool isSelected = false;
    bool isPrimary = false;
    bool isOwner = false;
    QString backgroundColor;
    QString foregroundColor;
    QString timeZone;
    std::optional<QString> etag;
    std::optional<Date> updated;

    bool operator==(const Calendar &) const = default;

    // Display colours, read as every colour text is; no fallback of their own, because the
    // back ends already chose one when they built the record.
    QColor uiBackgroundColor() const;
    QColor uiForegroundColor() const;
};

size_t qHash(const Calendar &calendar, size_t seed = 0);

template<>
struct JsonCoding<Calendar>
{
    static boost::json::value encode(const Calendar &calendar, const CodingContext &context);
    static Calendar decode(const boost::json::value &value, const CodingContext &context);
};
