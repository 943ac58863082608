#pragma once

#include <QLoggingCategory>
#include <QString>

// Personal detail (event, task and list titles, e-mail addresses) never goes to the ordinary
// console lines; where it helps to find a fault it goes here, off unless enabled with
// QT_LOGGING_RULES="com.Halvern.Tovrela.Detail.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDetail)

// A user's text made safe for one log line: control characters (line breaks included) are
// written as escapes, so no text can forge or split a line.
QString logSafeText(const QString &text);
