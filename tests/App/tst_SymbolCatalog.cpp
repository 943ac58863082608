/*
 * Checks that symbol names lead to ligatures which the icon font really draws, and that unknown or
 * empty names are handled as agreed. A name goes through SymbolCatalog to a ligature, and
 * shapedGlyphs lays that text out and returns the glyph indexes, so the font itself is tested
 * along with the table. The logging tests swap in a message handler for the duration of the
 * lookups and count what it caught.
 */
#include "App/SymbolCatalog.h"
#include "tests/support/TestEnvironment.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtTest>

namespace {

// Qt takes a plain function pointer as message handler, which cannot capture anything, so the
// lines have to be static. They outlast a test, so each user clears them first. While installed,
// the handler swallows messages that do not match instead of passing them on.
struct CapturedLog
{
    static inline QStringList lines;
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg
            && QLatin1StringView(context.category)
                == QLatin1StringView("com.Halvern.Tovrela.UI.Symbols"))
            lines.append(text);
    }
};

// The glyph indexes the icon font shapes a ligature name into.
QList<quint32> shapedGlyphs(const QString &ligature)
{
    QFont font(SymbolCatalog::fontFamily());
    font.setPixelSize(24);
    QTextLayout layout(ligature, font);
    // Lines can be created only between beginLayout and endLayout, and without a line there would
    // be no glyph runs to read.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    // Text may be split into several runs, for example when some characters come from another
    // font, so the indexes of all runs are joined before anyone counts them.
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

} // namespace

class tst_SymbolCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt quietly substitutes another font for a missing family. Checking here makes that the
        // reported cause, rather than a failure in every symbol row.
        QVERIFY(QFontDatabase::families().contains(SymbolCatalog::fontFamily()));
    }

    void everyUsedSymbolDrawsOneGlyph_data()
    {
        QTest::addColumn<QString>("symbol");
        // Every symbol name the screens, the stored lists, the list-icon picker and the
        // property types use.
        const char *const names[] = {"arrow.clockwise", "arrow.clockwise.circle",
            "arrow.down.circle", "arrow.right.circle", "arrow.right.square",
            "arrow.triangle.2.circlepath", "bell", "bookmark", "briefcase", "building.2",
            "calendar", "calendar.badge.checkmark", "cart", "checklist", "checkmark",
            "checkmark.circle", "checkmark.circle.fill", "checkmark.square",
            "checkmark.square.fill", "chevron.down", "chevron.down.circle", "chevron.left",
            "chevron.right", "chevron.up", "circle", "circle.inset.filled", "clock",
            "clock.arrow.circlepath", "clock.badge.exclamationmark", "doc.on.doc", "ellipsis",
            "envelope", "exclamationmark.arrow.circlepath", "exclamationmark.circle",
            "exclamationmark.circle.fill", "exclamationmark.triangle", "flag", "folder",
            "folder.badge.minus", "folder.badge.plus", "folder.fill", "folder.fill.badge.gearshape",
            "g.circle.fill", "graduationcap", "hand.tap", "heart", "house.fill",
            "icloud.and.arrow.up", "keyboard", "line.3.horizontal", "link", "location",
            "magnifyingglass", "minus.circle", "minus.square", "number", "pencil", "person",
            "person.2", "person.circle", "person.crop.circle", "person.crop.circle.fill", "phone",
            "plus", "plus.circle", "plus.circle.fill", "questionmark.circle.fill", "repeat",
            "sidebar.left", "sidebar.right", "slider.horizontal.3", "square", "square.grid.2x2",
            "square.grid.3x3", "star", "star.fill", "text.alignleft", "trash", "wifi.slash",
            "xmark", "xmark.circle", "xmark.circle.fill"};
        // One row per name means a failure reports the symbol concerned and the remaining ones are
        // still tested.
        for (const char *name : names)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyUsedSymbolDrawsOneGlyph()
    {
        QFETCH(QString, symbol);
        // This has to be checked separately: an unknown name yields the fallback ligature, which
        // also draws one glyph and would pass the checks below.
        QVERIFY2(SymbolCatalog::contains(symbol), qPrintable(symbol));
        const QString ligature = SymbolCatalog::ligatureFor(symbol);
        const QList<quint32> glyphs = shapedGlyphs(ligature);
        // A ligature the font does not know would shape into one glyph per letter.
        QCOMPARE(glyphs.size(), 1);
        // Index 0 is the glyph a font uses for characters it lacks, so a single glyph is not
        // enough by itself.
        QVERIFY2(glyphs.first() != 0, qPrintable(ligature));
    }

    void fallbackGlyphIsInTheFont()
    {
        const QList<quint32> glyphs = shapedGlyphs(SymbolCatalog::fallbackLigature());
        QCOMPARE(glyphs.size(), 1);
        QVERIFY(glyphs.first() != 0);
    }

    void unknownNameFallsBackAndLogsOnce()
    {
        CapturedLog::lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&CapturedLog::handler);
        const QString first = SymbolCatalog::ligatureFor(QStringLiteral("not.a.symbol"));
        const QString second = SymbolCatalog::ligatureFor(QStringLiteral("not.a.symbol"));
        const QString other = SymbolCatalog::ligatureFor(QStringLiteral("Calendar"));
        // The old handler goes back before the first check, because a failing check returns at
        // once and would leave the capturing one installed for later tests.
        qInstallMessageHandler(previous);

        QCOMPARE(first, SymbolCatalog::fallbackLigature());
        QCOMPARE(second, SymbolCatalog::fallbackLigature());
        // Names are exact: a different case is a different, unknown name.
        QCOMPARE(other, SymbolCatalog::fallbackLigature());
        // Three lookups give two lines, since the repeated name is logged the first time only. The
        // catalog remembers names between calls, so a name already looked up elsewhere in this run
        // would not be logged here.
        QCOMPARE(CapturedLog::lines.size(), 2);
        QVERIFY(CapturedLog::lines.at(0).contains(QStringLiteral("not.a.symbol")));
        QVERIFY(CapturedLog::lines.at(1).contains(QStringLiteral("Calendar")));
    }

    void emptyNameDrawsNothingAndLogsNothing()
    {
        CapturedLog::lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&CapturedLog::handler);
        const QString ligature = SymbolCatalog::ligatureFor(QString());
        qInstallMessageHandler(previous);
        // An empty name means no symbol is wanted, so it gets neither the fallback glyph nor a
        // warning, unlike an unknown name.
        QVERIFY(ligature.isEmpty());
        QVERIFY(CapturedLog::lines.isEmpty());
    }
};

TOVRELA_TEST_MAIN(tst_SymbolCatalog)
#include "tst_SymbolCatalog.moc"
