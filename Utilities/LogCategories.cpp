#include "Utilities/LogCategories.h"

Q_LOGGING_CATEGORY(lcDetail, "com.Halvern.Tovrela.Detail", QtInfoMsg)

QString logSafeText(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            safe += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            safe += c;
    }
    return safe;
}
