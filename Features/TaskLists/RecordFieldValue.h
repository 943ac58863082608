#pragma once

#include "Models/UuidText.h"
#include "Utilities/Date.h"
#include "Utilities/RawValueEnum.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <cmath>
#include <optional>

// Reading one field of a record from what a view hands over, each by its own type: no text
// coding in between, and a value of the wrong kind is refused rather than guessed at. Each
// assign function leaves the field alone and answers false when it cannot use the value; a
// null value clears an optional field.
namespace RecordFieldValue {

inline bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

inline bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

inline bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

inline std::optional<QUuid> uuidValue(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QUuid)
        return value.toUuid();
    if (!isText(value))
        return std::nullopt;
    return uuidFromText(QStringView(value.toString()));
}

inline bool assignText(QString &field, const QVariant &value)
{
    if (!isText(value))
        return false;
    field = value.toString();
    return true;
}

inline bool assignOptionalText(std::optional<QString> &field, const QVariant &value)
{
    if (isNull(value)) {
        field.reset();
        return true;
    }
    if (!isText(value))
        return false;
    field = value.toString();
    return true;
}

inline bool assignBool(bool &field, const QVariant &value)
{
    if (value.metaType().id() != QMetaType::Bool)
        return false;
    field = value.toBool();
    return true;
}

inline bool assignInteger(qint64 &field, const QVariant &value)
{
    if (!isNumber(value))
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number))
        return false;
    field = value.toLongLong();
    return true;
}

// A date-time, or seconds since 2001-01-01 (the stored form).
inline std::optional<Date> dateValue(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            return std::nullopt;
        return Date::fromDateTime(dateTime);
    }
    if (!isNumber(value) || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return Date::fromTimeIntervalSinceReferenceDate(value.toDouble());
}

inline bool assignOptionalDate(std::optional<Date> &field, const QVariant &value)
{
    if (isNull(value)) {
        field.reset();
        return true;
    }
    const std::optional<Date> date = dateValue(value);
    if (!date)
        return false;
    field = *date;
    return true;
}

inline bool assignOptionalId(std::optional<QUuid> &field, const QVariant &value)
{
    if (isNull(value)) {
        field.reset();
        return true;
    }
    const std::optional<QUuid> id = uuidValue(value);
    if (!id)
        return false;
    field = *id;
    return true;
}

template<typename E>
bool assignRawValue(E &field, const QVariant &value)
{
    if (!isText(value))
        return false;
    const std::optional<E> parsed = fromRawValue<E>(QStringView(value.toString()));
    if (!parsed)
        return false;
    field = *parsed;
    return true;
}

// Any set of ids with insert(): a QSet, or a task's tags (which keep the order given).
template<typename IdSet>
bool assignIdSet(IdSet &field, const QVariant &value)
{
    if (!value.canConvert<QStringList>() || isText(value))
        return false;
    IdSet ids;
    for (const QString &text : value.toStringList()) {
        const std::optional<QUuid> id = uuidFromText(QStringView(text));
        if (!id)
            return false;
        ids.insert(*id);
    }
    field = ids;
    return true;
}

} // namespace RecordFieldValue
