#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The one place views take their look from: the theme colours and the list palette, read from
// ColorTheme and AppColorScheme so views and C++ share one set of values, the terracotta of the
// loading mark, the progress bar and the sidebar rail, and the type sizes.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor secondaryBackground READ secondaryBackground CONSTANT)
    Q_PROPERTY(QColor groupedBackground READ groupedBackground CONSTANT)
    Q_PROPERTY(QColor toolbarBackground READ toolbarBackground CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor destructive READ destructive CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor primaryText READ primaryText CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(QColor taskHigh READ taskHigh CONSTANT)
    Q_PROPERTY(QColor taskMedium READ taskMedium CONSTANT)
    Q_PROPERTY(QColor taskLow READ taskLow CONSTANT)
    // Palette colours some views name directly.
    Q_PROPERTY(QColor spring READ spring CONSTANT)
    Q_PROPERTY(QColor pebble READ pebble CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor terracotta READ terracotta CONSTANT)
    Q_PROPERTY(QColor sunflower READ sunflower CONSTANT)
    Q_PROPERTY(QColor azure READ azure CONSTANT)
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(int largeTitleSize READ largeTitleSize CONSTANT)
    Q_PROPERTY(int bodySize READ bodySize CONSTANT)
    Q_PROPERTY(int captionSize READ captionSize CONSTANT)
    Q_PROPERTY(QStringList categoryColorHexes READ categoryColorHexes CONSTANT)
    Q_PROPERTY(QString defaultCategoryColorHex READ defaultCategoryColorHex CONSTANT)

public:
    explicit Theme(QObject *parent = nullptr);

    static QColor background();
    static QColor secondaryBackground();
    static QColor groupedBackground();
    static QColor toolbarBackground();
    static QColor accent();
    static QColor success();
    static QColor warning();
    static QColor error();
    // The system red of delete controls.
    static QColor destructive();
    static QColor info();
    static QColor primaryText();
    static QColor secondaryText();
    static QColor tertiaryText();
    static QColor border();
    static QColor taskHigh();
    static QColor taskMedium();
    static QColor taskLow();
    static QColor spring();
    static QColor pebble();
    static QColor amber();
    static QColor terracotta();
    static QColor sunflower();
    static QColor azure();
    static QColor brand();
    static int largeTitleSize() { return 26; }
    static int bodySize() { return 13; }
    static int captionSize() { return 10; }
    static QStringList categoryColorHexes();
    static QString defaultCategoryColorHex();

    // Colours stored as hex texts (lists, tags, calendars) read the same way everywhere.
    Q_INVOKABLE static QColor color(const QString &hex);
    Q_INVOKABLE static QString hex(const QColor &color);
    // The tint at this opacity laid over an opaque backdrop, as one opaque colour: the same
    // look, and a renderer without a GPU fills it without blending. Over a backdrop that is
    // not opaque (or not known), the tint at that opacity, which still shows what lies behind.
    Q_INVOKABLE static QColor over(const QColor &tint, qreal opacity, const QColor &backdrop);
};
