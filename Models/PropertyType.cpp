#include "Models/PropertyType.h"

QString icon(PropertyType type)
{
    switch (type) {
    case PropertyType::text: return QStringLiteral("text.alignleft");
    case PropertyType::number: return QStringLiteral("number");
    case PropertyType::date: return QStringLiteral("calendar");
    case PropertyType::select: return QStringLiteral("chevron.down.circle");
    case PropertyType::multiSelect: return QStringLiteral("checklist");
    case PropertyType::person: return QStringLiteral("person");
    case PropertyType::url: return QStringLiteral("link");
    case PropertyType::email: return QStringLiteral("envelope");
    case PropertyType::phone: return QStringLiteral("phone");
    case PropertyType::checkbox: return QStringLiteral("checkmark.square");
    case PropertyType::relation: return QStringLiteral("arrow.right.circle");
    }
    return {};
}
