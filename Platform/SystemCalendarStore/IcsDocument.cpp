/*
 * Splits .ics text into a tree of components and raw content lines, and joins that tree back into
 * text. IcsDocument::parse takes one content line at a time: contentLineEnd finds where it stops,
 * unfold gives a readable copy to name it by, and componentsClosedBy tells which open components
 * it ends. Names are normalised for lookup while the raw bytes stay in the entries, so text() on
 * an untouched document gives back the bytes that were parsed.
 */
#include "Platform/SystemCalendarStore/IcsDocument.h"

namespace ics {

namespace {

QByteArray nameOf(const QByteArray &unfoldedLine)
{
    qsizetype end = 0;
    while (end < unfoldedLine.size() && unfoldedLine[end] != ':' && unfoldedLine[end] != ';')
        ++end;
    return unfoldedLine.left(end).trimmed().toUpper();
}

// Upper-cased, so it is fit for comparing component names but not for values whose case matters. A
// line without a colon gives an empty value.
QByteArray valueOf(const QByteArray &unfoldedLine)
{
    const qsizetype colon = unfoldedLine.indexOf(':');
    return colon < 0 ? QByteArray() : unfoldedLine.mid(colon + 1).trimmed().toUpper();
}

} // namespace

bool isZoneName(const QByteArray &name)
{
    return name.startsWith("VTIMEZONE");
}

qsizetype componentsClosedBy(const QList<QByteArray> &open, bool isBegin, const QByteArray &name)
{
    if (!isBegin) {
        // With VCALENDAR, VEVENT and VALARM open, END:VEVENT is found at 1 and closes 3 - 1 = 2
        // components: the alarm left open and the event.
        const qsizetype at = open.lastIndexOf(name);
        return at < 0 ? -1 : open.size() - at;
    }
    static const QList<QByteArray> members {"VEVENT", "VTODO", "VJOURNAL", "VFREEBUSY"};
    if (!members.contains(name) && !isZoneName(name))
        return 0;
    // With VCALENDAR and VEVENT open, another BEGIN:VEVENT gives 2 - 1 = 1 and ends the unfinished
    // event. Without a VCALENDAR the index is -1 and everything open is closed.
    const qsizetype calendar = open.lastIndexOf("VCALENDAR");
    return open.size() - (calendar < 0 ? 0 : calendar + 1);
}

qsizetype contentLineEnd(const QByteArray &data, qsizetype from, bool *folded)
{
    qsizetype to = from;
    while (true) {
        const qsizetype newline = data.indexOf('\n', to);
        to = newline < 0 ? data.size() : newline + 1;
        // The size is tested first, so the last line never reads past the data. On a blank the
        // search goes on from there to the end of the continuation line.
        if (to >= data.size() || (data[to] != ' ' && data[to] != '\t'))
            return to;
        if (folded)
            *folded = true;
    }
}

QByteArray unfold(const QByteArray &raw)
{
    QByteArray result;
    result.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' || c == '\n') {
            // A line end followed by a space or tab continues the line.
            qsizetype next = i + 1;
            if (c == '\r' && next < raw.size() && raw[next] == '\n')
                ++next;
            // The loop's own increment then steps over the one blank that marks the fold; further
            // blanks belong to the value. A line end that folds nothing is dropped.
            if (next < raw.size() && (raw[next] == ' ' || raw[next] == '\t'))
                i = next;
            else
                i = next - 1;
            continue;
        }
        result += c;
    }
    return result;
}

IcsDocument IcsDocument::parse(const QByteArray &data)
{
    IcsDocument document;
    QList<std::shared_ptr<IcsComponent>> open;
    QList<QByteArray> openNames;
    // The two lists run in parallel and must shrink together, as an index from one is used in the
    // other.
    const auto close = [&](qsizetype count) {
        open.remove(open.size() - count, count);
        openNames.remove(openNames.size() - count, count);
    };
    auto add = [&](IcsEntry entry) {
        if (open.isEmpty())
            document.top.append(std::move(entry));
        else
            open.last()->entries.append(std::move(entry));
    };
    qsizetype from = 0;
    while (from < data.size()) {
        const qsizetype to = contentLineEnd(data, from);
        const QByteArray raw = data.mid(from, to - from);
        from = to;
        const QByteArray line = unfold(raw);
        const QByteArray name = nameOf(line);
        const qsizetype closed
            = name == "BEGIN" || name == "END" ? componentsClosedBy(openNames, name == "BEGIN", valueOf(line)) : 0;
        if (name == "BEGIN") {
            // Components closed without their END line keep it missing, as the file has it.
            close(closed);
            auto component = std::make_shared<IcsComponent>();
            component->name = valueOf(line);
            component->begin = raw;
            // Added while its parent is still the innermost open component; after the append below
            // it would become its own child.
            add({{}, {}, component});
            open.append(component);
            openNames.append(component->name);
        } else if (name == "END" && closed > 0) {
            // The END line belongs to the outermost component it closes; those inside keep an
            // empty end.
            open[open.size() - closed]->end = raw;
            close(closed);
        } else {
            // An END that closes nothing lands here as a plain entry, so it is not lost when the
            // text is written back.
            add({name, raw, nullptr});
        }
    }
    return document;
}

namespace {

QByteArray textOf(const IcsComponent &component, bool forLibical)
{
    QByteArray result = component.begin;
    for (const IcsEntry &entry : component.entries) {
        if (entry.component)
            result += textOf(*entry.component, forLibical);
        else if (!forLibical || entry.raw.size() <= kLongestLibicalLine)
            result += entry.raw;
    }
    // An entry added without a line end would otherwise run into the END line.
    if (!component.end.isEmpty() && !result.endsWith('\n'))
        result += "\r\n";
    result += component.end;
    return result;
}

} // namespace

QByteArray IcsComponent::text() const
{
    return textOf(*this, false);
}

QByteArray IcsComponent::textForLibical() const
{
    return textOf(*this, true);
}

std::optional<QByteArray> IcsComponent::unfolded(const QByteArray &propertyName) const
{
    for (const IcsEntry &entry : entries) {
        if (!entry.component && entry.name == propertyName)
            return unfold(entry.raw).trimmed();
    }
    return std::nullopt;
}

QList<std::shared_ptr<IcsComponent>> IcsComponent::children(const QByteArray &childName) const
{
    QList<std::shared_ptr<IcsComponent>> result;
    for (const IcsEntry &entry : entries) {
        if (entry.component && entry.component->name == childName)
            result.append(entry.component);
    }
    return result;
}

QByteArray IcsDocument::text() const
{
    QByteArray result;
    for (const IcsEntry &entry : top)
        result += entry.component ? entry.component->text() : entry.raw;
    return result;
}

std::shared_ptr<IcsComponent> IcsDocument::calendar() const
{
    for (const IcsEntry &entry : top) {
        if (entry.component && entry.component->name == "VCALENDAR")
            return entry.component;
    }
    // Reached only without a VCALENDAR at the top; a document with no component at all gives null.
    for (const IcsEntry &entry : top) {
        if (entry.component)
            return entry.component;
    }
    return nullptr;
}

} // namespace ics
