#include "Features/TaskLists/PropertyNumberText.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// The process runs with the user's LC_NUMERIC (Qt sets it at start), so plain strtod would read
// "1,5" in a German session; the cell's notation is always the C one.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

std::optional<double> PropertyNumberText::parsePlain(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains('\0'))
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    if (end != bytes.constData() + bytes.size() || end == bytes.constData())
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

QString PropertyNumberText::formatPlain(double value)
{
    // From the exact double and independent of LC_NUMERIC, like the chips' display text.
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
}

std::optional<double> PropertyNumberText::parseLocalized(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString PropertyNumberText::formatLocalized(double value, const QLocale &locale)
{
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}
