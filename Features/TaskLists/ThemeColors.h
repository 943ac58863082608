/*
 * Exposes the colours to QML as a singleton of read-only properties, each backed by a static
 * getter of the same name. The properties are CONSTANT and have no change signal, so a QML binding
 * that has read one is not told about a later change. A colour that could change at run time would
 * need a NOTIFY signal.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The theme colours and the list palette, for the task-list views.
class ThemeColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor secondaryBackground READ secondaryBackground CONSTANT)
    Q_PROPERTY(QColor groupedBackground READ groupedBackground CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor primaryText READ primaryText CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(QColor taskHigh READ taskHigh CONSTANT)
    Q_PROPERTY(QColor taskLow READ taskLow CONSTANT)
    Q_PROPERTY(QColor destructive READ destructive CONSTANT)
    Q_PROPERTY(QStringList categoryColorHexes READ categoryColorHexes CONSTANT)
    Q_PROPERTY(QString defaultCategoryColorHex READ defaultCategoryColorHex CONSTANT)

public:
    // Callable without arguments, which lets the QML engine create the singleton instance itself.
    explicit ThemeColors(QObject *parent = nullptr);

    // Static, so C++ code can read a colour without an instance, while the property system can
    // still call the getter through the singleton.
    static QColor background();
    static QColor secondaryBackground();
    static QColor groupedBackground();
    static QColor accent();
    static QColor success();
    static QColor warning();
    static QColor info();
    static QColor error();
    static QColor primaryText();
    static QColor secondaryText();
    static QColor border();
    static QColor taskHigh();
    static QColor taskLow();
    // The system red of delete controls.
    static QColor destructive();
    static QStringList categoryColorHexes();
    static QString defaultCategoryColorHex();
};
