#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The two ways numbers are typed: the property editor follows the user's locale, the table's
// number cell takes the plain "1.5" notation. Neither lets infinity or NaN through, so such a
// value never reaches a task file.
class PropertyNumberText
{
public:
    PropertyNumberText() = delete;

    // The whole text must be one number in the C locale's notation (sign, digits, '.', exponent,
    // or a hexadecimal float); no white space before it and nothing after it.
    static std::optional<double> parsePlain(const QString &text);
    // Two decimals with '.', as the cells show and load numbers.
    static QString formatPlain(double value);

    // The locale's decimal notation, group separators allowed; blanks around it are ignored.
    static std::optional<double> parseLocalized(
        const QString &text, const QLocale &locale = QLocale());
    // Shortest exact form in the locale's notation, with group separators.
    static QString formatLocalized(double value, const QLocale &locale = QLocale());
};
