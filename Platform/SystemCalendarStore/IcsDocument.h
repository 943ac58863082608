#pragma once

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

// The text of an .ics file as its lines and components, so a save writes back every line it
// did not change exactly as it was: properties libical cannot read, folding, order and case.
namespace ics {

struct IcsComponent;

// Longer content lines are left out of what libical parses, which takes seconds on them; the
// file keeps them as they are.
inline constexpr qsizetype kLongestLibicalLine = 1 << 20;

// One content line as it stands in the file (continuation lines and line ends included), or
// one nested component.
struct IcsEntry
{
    QByteArray name; // the property name, upper case; empty for a component
    QByteArray raw;
    std::shared_ptr<IcsComponent> component;
};

struct IcsComponent
{
    QByteArray name; // "VEVENT", upper case
    QByteArray begin; // the BEGIN line as written
    QByteArray end; // the END line as written; empty when the file lacks it
    QList<IcsEntry> entries;

    QByteArray text() const;
    // The text without the lines longer than libical handles.
    QByteArray textForLibical() const;
    // The unfolded text of the first property with this name.
    std::optional<QByteArray> unfolded(const QByteArray &name) const;
    QList<std::shared_ptr<IcsComponent>> children(const QByteArray &name) const;
};

struct IcsDocument
{
    // The top components in file order (normally one VCALENDAR; a bare VEVENT file has that
    // VEVENT), plus text around them that belongs to none.
    QList<IcsEntry> top;

    static IcsDocument parse(const QByteArray &data);
    QByteArray text() const;
    // The VCALENDAR, or the bare component of a file without one.
    std::shared_ptr<IcsComponent> calendar() const;
};

// How the components of a damaged file are told apart, the same for reading and writing: an
// END closes the innermost open component of its name and every one inside it, and an END no
// open component has closes nothing; a BEGIN of a calendar's own member (an event, a zone)
// closes every open component but the VCALENDAR, as those nest in nothing else; whatever is
// open at the end of the text ends there. Gives how many of the open components (innermost
// last) the BEGIN or END line of `name` closes, -1 for an END that closes none.
qsizetype componentsClosedBy(const QList<QByteArray> &open, bool isBegin, const QByteArray &name);
// A zone block, also one whose BEGIN line is damaged after the name ("VTIMEZONE0"), which
// libical still reads as a zone.
bool isZoneName(const QByteArray &name);

QByteArray unfold(const QByteArray &raw);
// Where the content line starting at `from` ends: past its physical line and every
// continuation line after it; `folded` tells whether there were any.
qsizetype contentLineEnd(const QByteArray &data, qsizetype from, bool *folded = nullptr);

} // namespace ics
