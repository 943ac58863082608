/*
 * Answers each question about a status's look by finding its row in one constant table and turning
 * the stored names into Qt strings and theme colours. The text overloads first map raw text to a
 * status and then take the same path. Both steps have a fallback, so an unknown text or a status
 * without a row still gets a look.
 */
#include "Features/TaskLists/TaskStatusStyle.h"

#include "Utilities/ColorTheme.h"

#include <array>

namespace {

// Names a theme colour instead of holding one, so the table can be constant while color asks
// ColorTheme again on each call.
enum class Tint { secondaryText, info, success, warning };

struct Entry
{
    TaskStatus status;
    const char *listSymbol;
    const char *tableSymbol;
    const char *blockSymbol;
    Tint tint;
    // Block rows draw a pending task a little softer than the text grey.
    double blockOpacity;
};

// The one table of status looks.
constexpr std::array<Entry, 5> entries {{
    {TaskStatus::pending, "circle", "circle", "circle", Tint::secondaryText, 0.8},
    {TaskStatus::inProgress, "arrow.clockwise.circle", "arrow.clockwise.circle",
        "circle.inset.filled", Tint::info, 1.0},
    {TaskStatus::completed, "checkmark.circle.fill", "checkmark.circle.fill",
        "checkmark.circle.fill", Tint::success, 1.0},
    {TaskStatus::cancelled, "xmark.circle", "xmark.circle", "xmark.circle", Tint::secondaryText,
        1.0},
    {TaskStatus::blocked, "exclamationmark.circle", "exclamationmark.triangle",
        "exclamationmark.circle", Tint::warning, 1.0},
}};

// A status without a row gets the first one, so pending has to stay at the front for the fallback
// to look pending.
const Entry &entryFor(TaskStatus status)
{
    for (const Entry &entry : entries) {
        if (entry.status == status)
            return entry;
    }
    return entries.front();
}

TaskStatus statusOf(const QString &status)
{
    return fromRawValue<TaskStatus>(status).value_or(TaskStatus::pending);
}

} // namespace

QString TaskStatusStyle::symbol(TaskStatus status, Presentation presentation)
{
    const Entry &entry = entryFor(status);
    switch (presentation) {
    case Presentation::table: return QString::fromLatin1(entry.tableSymbol);
    case Presentation::block: return QString::fromLatin1(entry.blockSymbol);
    case Presentation::list: break;
    }
    return QString::fromLatin1(entry.listSymbol);
}

QColor TaskStatusStyle::color(TaskStatus status, Presentation presentation)
{
    const Entry &entry = entryFor(status);
    QColor color;
    switch (entry.tint) {
    case Tint::secondaryText: color = ColorTheme::secondaryText(); break;
    case Tint::info: color = ColorTheme::info(); break;
    case Tint::success: color = ColorTheme::success(); break;
    case Tint::warning: color = ColorTheme::warning(); break;
    }
    // With the present table only the pending row passes, and only in a block: its grey gets alpha
    // 0.8, replacing whatever alpha the theme colour had. Rows at 1.0 leave the theme's alpha
    // untouched.
    if (presentation == Presentation::block && entry.blockOpacity < 1.0)
        color.setAlphaF(float(entry.blockOpacity));
    return color;
}

// A role is only a name, so the softer 0.8 opacity of pending block rows is not part of it.
QString TaskStatusStyle::colorRole(TaskStatus status)
{
    switch (entryFor(status).tint) {
    case Tint::info: return QStringLiteral("info");
    case Tint::success: return QStringLiteral("success");
    case Tint::warning: return QStringLiteral("warning");
    case Tint::secondaryText: break;
    }
    return QStringLiteral("secondaryText");
}

QString TaskStatusStyle::symbol(const QString &status, Presentation presentation)
{
    return symbol(statusOf(status), presentation);
}

QColor TaskStatusStyle::color(const QString &status, Presentation presentation)
{
    return color(statusOf(status), presentation);
}
