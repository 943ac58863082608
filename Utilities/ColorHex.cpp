/*
 * Converts between hex colour texts and QColor. Reading trims the ends, scans the digits into one
 * number and lets the character count choose how its bits split into channels. Writing goes
 * through RGB and turns each channel into two digits.
 */
#include "Utilities/ColorHex.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <cstdint>

namespace {

bool isAlphanumeric(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    switch (category) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

// Cuts only the ends: " #78B9E6;" becomes "78B9E6", while punctuation in the middle stays.
// Surrogate pairs are tested as one code point, so a letter outside the basic plane is neither
// misjudged nor split.
QStringView trimmedToAlphanumerics(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const bool pair = QChar::isHighSurrogate(text[begin].unicode()) && begin + 1 < end
            && QChar::isLowSurrogate(text[begin + 1].unicode());
        const char32_t codePoint
            = pair ? QChar::surrogateToUcs4(text[begin], text[begin + 1]) : text[begin].unicode();
        if (isAlphanumeric(codePoint))
            break;
        begin += pair ? 2 : 1;
    }
    while (end > begin) {
        const bool pair = QChar::isLowSurrogate(text[end - 1].unicode()) && end - 2 >= begin
            && QChar::isHighSurrogate(text[end - 2].unicode());
        const char32_t codePoint
            = pair ? QChar::surrogateToUcs4(text[end - 2], text[end - 1]) : text[end - 1].unicode();
        if (isAlphanumeric(codePoint))
            break;
        end -= pair ? 2 : 1;
    }
    return text.mid(begin, end - begin);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Leading hexadecimal number, an optional "0x" first; stops at the first non-digit.
std::uint64_t scanHex(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // The prefix is skipped only when a hex digit follows; "0xZ" therefore gives 0 from its
    // leading zero and stops at the x.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')
        && i + 2 < text.size() && hexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        // Another shift would push the top bits out, so the result stays at the maximum instead of
        // wrapping.
        if (value > (UINT64_MAX >> 4))
            return UINT64_MAX;
        value = (value << 4) | std::uint64_t(digit);
    }
    return value;
}

// Counts what a reader sees as characters: a letter with a combining accent is one, though it
// takes two or more code units.
qsizetype characterCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Drops the fraction, so 0.5 gives 127.5 and then 127. Clamping covers extended RGB values outside
// 0 to 1.
int component(float value)
{
    if (!std::isfinite(value))
        return 0;
    const double scaled = std::trunc(double(value) * 255.0);
    return int(std::clamp(scaled, 0.0, 255.0));
}

} // namespace

QColor colorFromHex(QStringView text)
{
    const QStringView trimmed = trimmedToAlphanumerics(text);
    const std::uint64_t n = scanHex(trimmed);
    // The count comes from the text and not from the digits read: "12G" has three characters but
    // scans as 0x12, which gives red 0, green 17 and blue 34.
    switch (characterCount(trimmed)) {
    case 3:
        // Multiplying by 17 doubles a digit: 7 becomes 0x77, or 119, and F becomes 255.
        return QColor::fromRgb(int((n >> 8) & 15) * 17, int((n >> 4) & 15) * 17, int(n & 15) * 17);
    case 6: return QColor::fromRgb(int((n >> 16) & 255), int((n >> 8) & 255), int(n & 255));
    case 8:
        // Alpha comes first in the text but last in the call: "#80FF0000" is red 255 with alpha
        // 128.
        return QColor::fromRgb(
            int((n >> 16) & 255), int((n >> 8) & 255), int(n & 255), int((n >> 24) & 255));
    default: return QColor::fromRgb(1, 1, 0, 1);
    }
}

const QString &defaultColorHex()
{
    static const QString hex = QStringLiteral("#78B9E6");
    return hex;
}

QString toHex(const QColor &color)
{
    if (!color.isValid())
        return defaultColorHex();
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    return QString::asprintf(
        "#%02X%02X%02X", component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()));
}
