#include "Utilities/TimeZoneNames.h"

#include <QFile>
#include <QHash>

namespace {

// tzdata's own source, compiled into the zoneinfo it ships: "Z <zone> ..." names a zone,
// "L <target> <link>" a link.
constexpr auto kTzdataSource = "/usr/share/zoneinfo/tzdata.zi";
// "<country code>\t<coordinates>\t<zone>\t<comment>", a country's most populous zone first.
constexpr auto kCountryTable = "/usr/share/zoneinfo/zone.tab";

QHash<QByteArray, QByteArray> readNames()
{
    QHash<QByteArray, QByteArray> names;
    QFile file(QString::fromLatin1(kTzdataSource));
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "Z")
                names.insert(fields[1], fields[1]);
            else if (fields.size() >= 3 && fields[0] == "L")
                names.insert(fields[2], fields[1]);
        }
    }
    // Without tzdata's source, the zones Qt lists are still known.
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds())
        names.insert(id, names.value(id, id));
    return names;
}

const QHash<QByteArray, QByteArray> &names()
{
    static const QHash<QByteArray, QByteArray> known = readNames();
    return known;
}

QHash<QString, QList<QByteArray>> readCountries()
{
    QHash<QString, QList<QByteArray>> countries;
    QFile file(QString::fromLatin1(kCountryTable));
    if (!file.open(QIODevice::ReadOnly))
        return countries;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() >= 3)
            countries[QString::fromLatin1(fields[0])].append(fields[2]);
    }
    return countries;
}

} // namespace

namespace TimeZoneNames {

QList<QByteArray> ofCountry(QLocale::Territory country)
{
    static const QHash<QString, QList<QByteArray>> countries = readCountries();
    const QList<QByteArray> listed = countries.value(QLocale::territoryToCode(country));
    return listed.isEmpty() ? QTimeZone::availableTimeZoneIds(country) : listed;
}

QByteArray canonical(QByteArrayView name)
{
    const auto found = names().constFind(name.toByteArray());
    if (found == names().constEnd())
        return {};
    // A link of a link ends at a zone; a loop would be a broken file, so the steps are bounded.
    QByteArray target = *found;
    for (int step = 0; step < 4; ++step) {
        const auto next = names().constFind(target);
        if (next == names().constEnd() || *next == target)
            break;
        target = *next;
    }
    return target;
}

QTimeZone zone(QByteArrayView name)
{
    const QByteArray target = canonical(name);
    if (target.isEmpty())
        return {};
    QTimeZone named(name.toByteArray());
    // A system that ships a link in the source but not as a file still has the zone it names.
    return named.isValid() ? named : QTimeZone(target);
}

} // namespace TimeZoneNames
