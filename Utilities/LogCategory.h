#pragma once

#include <QString>

#include <array>

// The six areas a Logger message belongs to. The text names both the logging category (under
// the bundle identifier) and the category word of the file log.
enum class LogCategory { ui, network, data, auth, sync, general };

inline constexpr std::array allLogCategories {LogCategory::ui, LogCategory::network,
    LogCategory::data, LogCategory::auth, LogCategory::sync, LogCategory::general};

QString logCategoryText(LogCategory category);
