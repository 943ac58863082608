/*
 * Gives each log category its fixed word, which Logger also compares with category names; general
 * shares the final return with values outside the enumeration.
 */
#include "Utilities/LogCategory.h"

QString logCategoryText(LogCategory category)
{
    switch (category) {
    case LogCategory::ui: return QStringLiteral("UI");
    case LogCategory::network: return QStringLiteral("Network");
    case LogCategory::data: return QStringLiteral("Data");
    case LogCategory::auth: return QStringLiteral("Auth");
    case LogCategory::sync: return QStringLiteral("Sync");
    case LogCategory::general: break;
    }
    return QStringLiteral("General");
}
