/*
 * Translates symbol names into the ligatures that an icon font draws as pictures. A lookup goes
 * through one constant table; a name missing there gets a neutral glyph instead of an empty space,
 * and is logged the first time it is asked for. The table is never changed after it is built, so
 * it is read without a lock, while the record of names already logged is shared, changing state
 * and has a mutex of its own.
 */
#include "App/SymbolCatalog.h"

#include "Utilities/LogCategories.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace {

// Symbol name -> Material Icons ligature. Outline symbols map to outline icons where the font
// has one, ".fill" symbols to the filled icon.
const QHash<QString, QString> &table()
{
    // Built on the first call and kept until the program ends; C++ makes that first construction
    // happen once even when threads race for it. Keys must be unique, as a repeated one would
    // silently replace the earlier entry. Values may repeat: "person" and "person.crop.circle"
    // both give "person_outline", so a ligature cannot be traced back to one symbol. Some names
    // exist on both sides with different meanings: the symbol "star" gives "star_border", and only
    // "star.fill" gives the ligature "star".
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("arrow.clockwise.circle"), QStringLiteral("autorenew")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("arrow_circle_down")},
        {QStringLiteral("arrow.right.circle"), QStringLiteral("arrow_circle_right")},
        {QStringLiteral("arrow.right.square"), QStringLiteral("logout")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("sync")},
        {QStringLiteral("bell"), QStringLiteral("notifications")},
        {QStringLiteral("bookmark"), QStringLiteral("bookmark_border")},
        {QStringLiteral("briefcase"), QStringLiteral("work_outline")},
        {QStringLiteral("building.2"), QStringLiteral("apartment")},
        {QStringLiteral("calendar"), QStringLiteral("calendar_today")},
        {QStringLiteral("calendar.badge.checkmark"), QStringLiteral("event_available")},
        {QStringLiteral("cart"), QStringLiteral("shopping_cart")},
        {QStringLiteral("checklist"), QStringLiteral("checklist")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("check_circle_outline")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle")},
        {QStringLiteral("checkmark.square"), QStringLiteral("check_box")},
        {QStringLiteral("checkmark.square.fill"), QStringLiteral("check_box")},
        {QStringLiteral("chevron.down"), QStringLiteral("expand_more")},
        {QStringLiteral("chevron.down.circle"), QStringLiteral("expand_circle_down")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron_left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron_right")},
        {QStringLiteral("chevron.up"), QStringLiteral("expand_less")},
        {QStringLiteral("circle"), QStringLiteral("radio_button_unchecked")},
        {QStringLiteral("circle.inset.filled"), QStringLiteral("radio_button_checked")},
        {QStringLiteral("clock"), QStringLiteral("schedule")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("history")},
        {QStringLiteral("clock.badge.exclamationmark"), QStringLiteral("pending_actions")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("content_copy")},
        {QStringLiteral("ellipsis"), QStringLiteral("more_horiz")},
        {QStringLiteral("envelope"), QStringLiteral("mail_outline")},
        {QStringLiteral("exclamationmark.arrow.circlepath"), QStringLiteral("sync_problem")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("error_outline")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("error")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning_amber")},
        {QStringLiteral("flag"), QStringLiteral("outlined_flag")},
        {QStringLiteral("folder"), QStringLiteral("folder_open")},
        {QStringLiteral("folder.badge.minus"), QStringLiteral("folder_delete")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("create_new_folder")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("folder.fill.badge.gearshape"), QStringLiteral("folder_special")},
        {QStringLiteral("g.circle.fill"), QStringLiteral("login")},
        {QStringLiteral("graduationcap"), QStringLiteral("school")},
        {QStringLiteral("hand.tap"), QStringLiteral("touch_app")},
        {QStringLiteral("heart"), QStringLiteral("favorite_border")},
        {QStringLiteral("house.fill"), QStringLiteral("home")},
        {QStringLiteral("icloud.and.arrow.up"), QStringLiteral("cloud_upload")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("menu")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("location"), QStringLiteral("place")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("minus.circle"), QStringLiteral("remove_circle_outline")},
        {QStringLiteral("minus.square"), QStringLiteral("indeterminate_check_box")},
        {QStringLiteral("number"), QStringLiteral("tag")},
        {QStringLiteral("pencil"), QStringLiteral("edit")},
        {QStringLiteral("person"), QStringLiteral("person_outline")},
        {QStringLiteral("person.2"), QStringLiteral("people_outline")},
        {QStringLiteral("person.circle"), QStringLiteral("account_circle")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("person_outline")},
        {QStringLiteral("person.crop.circle.fill"), QStringLiteral("account_circle")},
        {QStringLiteral("phone"), QStringLiteral("phone")},
        {QStringLiteral("plus"), QStringLiteral("add")},
        {QStringLiteral("plus.circle"), QStringLiteral("add_circle_outline")},
        {QStringLiteral("plus.circle.fill"), QStringLiteral("add_circle")},
        {QStringLiteral("questionmark.circle.fill"), QStringLiteral("help")},
        {QStringLiteral("repeat"), QStringLiteral("repeat")},
        {QStringLiteral("sidebar.left"), QStringLiteral("vertical_split")},
        {QStringLiteral("sidebar.right"), QStringLiteral("view_sidebar")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("tune")},
        {QStringLiteral("square"), QStringLiteral("check_box_outline_blank")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("grid_view")},
        {QStringLiteral("square.grid.3x3"), QStringLiteral("apps")},
        {QStringLiteral("star"), QStringLiteral("star_border")},
        {QStringLiteral("star.fill"), QStringLiteral("star")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format_align_left")},
        {QStringLiteral("trash"), QStringLiteral("delete_outline")},
        {QStringLiteral("wifi.slash"), QStringLiteral("wifi_off")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
        {QStringLiteral("xmark.circle"), QStringLiteral("highlight_off")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("cancel")},
    };
    return symbols;
}

// Guards the set below, which remembers each unknown name for the rest of the run. A view that
// asks for the same missing symbol on every redraw would otherwise fill the log with one repeated
// warning.
QMutex reportedMutex;
QSet<QString> reported;

} // namespace

SymbolCatalog::SymbolCatalog(QObject *parent) : QObject(parent)
{ }

QString SymbolCatalog::fontFamily()
{
    // The ligatures become icons only in text drawn with this family; in another font they would
    // appear as plain words such as "refresh". A different font would need the table's values
    // checked against its own ligatures.
    return QStringLiteral("Material Icons");
}

QString SymbolCatalog::fallbackLigature()
{
    // No table entry uses this ligature, so seeing it on screen points to an unknown name and not
    // to a mapped symbol.
    return QStringLiteral("crop_square");
}

QString SymbolCatalog::ligatureFor(const QString &symbolName)
{
    // An empty name means that no icon is wanted: it gives empty text, with neither the fallback
    // glyph nor a warning.
    if (symbolName.isEmpty())
        return QString();
    // The match is exact, including case and suffix. "bell" gives "notifications", but "bell.fill"
    // has no entry and does not fall back to "bell"; it ends at the neutral glyph.
    const auto found = table().constFind(symbolName);
    if (found != table().constEnd())
        return found.value();
    {
        // The check and the insert share one lock, so two threads that miss the same name at once
        // still log it only once. Names found in the table return above and never wait here.
        QMutexLocker lock(&reportedMutex);
        if (!reported.contains(symbolName)) {
            reported.insert(symbolName);
            qCWarning(lcSymbols).noquote()
                << "No icon for symbol" << symbolName << "- showing the neutral glyph";
        }
    }
    return fallbackLigature();
}

// Tells a mapped name from one that would get the fallback, which the text from ligatureFor() does
// not state outright. Asking here logs nothing and does not mark the name as reported, so a later
// lookup still warns.
bool SymbolCatalog::contains(const QString &symbolName)
{
    return table().contains(symbolName);
}

QStringList SymbolCatalog::symbolNames()
{
    QStringList names = table().keys();
    // A hash hands out its keys in no fixed order, which may differ between runs; sorting gives
    // callers a stable list.
    names.sort();
    return names;
}
