/*
 * Turns a locale's short time or date-and-time format into one without seconds and prints times
 * with it. withoutSeconds() cuts the format into tokens, drops the seconds and millisecond fields
 * with the separator or unit beside them, and joins the rest. The tokens together hold the whole
 * format, so what is not dropped comes out unchanged, apart from spaces trimmed at the ends.
 */
#include "Utilities/TimeText.h"

#include <QList>

namespace {

struct Token
{
    enum class Kind { field, quoted, literal };
    Kind kind;
    QString text;
};

bool isPatternLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A field is a run of one repeated letter, so "mm:ss" gives mm, ":" and ss, while "AP" gives two
// fields. Quoted tokens keep their quotes, which lets the texts be joined back into a valid
// format.
QList<Token> tokens(const QString &format)
{
    QList<Token> result;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // Up to the closing quote; a doubled quote inside stands for one.
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format.at(end) == u'\'') {
                    if (end + 1 < format.size() && format.at(end + 1) == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Steps past the closing quote; an unclosed quote takes the rest of the format, and
            // the limit keeps the end inside it.
            end = std::min(end + 1, format.size());
            result.append({Token::Kind::quoted, format.mid(i, end - i)});
            i = end;
        } else if (isPatternLetter(c)) {
            qsizetype end = i + 1;
            while (end < format.size() && format.at(end) == c)
                ++end;
            result.append({Token::Kind::field, format.mid(i, end - i)});
            i = end;
        } else {
            qsizetype end = i + 1;
            while (
                end < format.size() && format.at(end) != u'\'' && !isPatternLetter(format.at(end)))
                ++end;
            result.append({Token::Kind::literal, format.mid(i, end - i)});
            i = end;
        }
    }
    return result;
}

bool isSeconds(const Token &token)
{
    return token.kind == Token::Kind::field
        && (token.text.front() == u's' || token.text.front() == u'z');
}

bool isSeparator(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isPunct() && !c.isSpace())
            return false;
    }
    return true;
}

// The length of the unit word right after a seconds field ("초", "秒"), up to a space or a
// separator.
qsizetype unitLength(const QString &literal)
{
    qsizetype length = 0;
    while (
        length < literal.size() && !literal.at(length).isSpace() && !literal.at(length).isPunct())
        ++length;
    return length;
}

} // namespace

QString TimeText::withoutSeconds(const QString &format)
{
    QList<Token> list = tokens(format);
    // The header has no step because a removal already brings the next token to position i.
    for (qsizetype i = 0; i < list.size();) {
        if (!isSeconds(list.at(i))) {
            ++i;
            continue;
        }
        // Fractions go in a later round: "HH:mm:ss.zzz" first loses ss and the ":" before it, then
        // zzz and its ".", leaving "HH:mm".
        list.removeAt(i);
        const bool hasNext = i < list.size() && list.at(i).kind == Token::Kind::literal;
        const qsizetype unit = hasNext ? unitLength(list.at(i).text) : 0;
        if (unit > 0) {
            // A unit word belongs to the seconds; so does one of two spaces around it.
            QString rest = list.at(i).text.mid(unit);
            // In "mm ss초 AP" the unit leaves " " behind it and another space stands before it;
            // dropping one gives "mm AP".
            const bool spaceBefore = i > 0 && list.at(i - 1).kind == Token::Kind::literal
                && list.at(i - 1).text.endsWith(u' ');
            if (spaceBefore && rest.startsWith(u' '))
                rest.remove(0, 1);
            if (rest.isEmpty())
                list.removeAt(i);
            else
                list[i].text = rest;
        } else if (i > 0 && list.at(i - 1).kind == Token::Kind::literal
            && isSeparator(list.at(i - 1).text) && i - 1 > 0) {
            // The separator that led into the seconds: ":" of "mm:ss".
            list.removeAt(i - 1);
            // The list moved one place left, so i must follow it to stay on the token after the
            // seconds.
            --i;
        } else if (hasNext && isSeparator(list.at(i).text)
            && (i == 0 || list.at(i - 1).kind != Token::Kind::literal)) {
            // Seconds with no literal before them take the separator behind them: "ss:mm" becomes
            // "mm".
            list.removeAt(i);
        }
    }
    QString result;
    for (const Token &token : std::as_const(list))
        result += token.text;
    return result.trimmed();
}

QString TimeText::shortTimeFormat(const QLocale &locale)
{
    return withoutSeconds(locale.timeFormat(QLocale::ShortFormat));
}

QString TimeText::shortDateTimeFormat(const QLocale &locale)
{
    return withoutSeconds(locale.dateTimeFormat(QLocale::ShortFormat));
}

QString TimeText::shortTime(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, shortTimeFormat(locale));
}

QString TimeText::shortDateTime(const QDateTime &dateTime, const QLocale &locale)
{
    return locale.toString(dateTime, shortDateTimeFormat(locale));
}
