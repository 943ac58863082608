#pragma once

#include "Utilities/LogCategories.h"

#include <libical/ical.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <memory>

// What every room of the system calendar store shares: owning libical handles, the time
// spent in libical, and the store's log category.
namespace ics {

using ::lcSystemCalendar;

struct ComponentDeleter
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Adds the time spent in its scope to a running total.
class LibicalTimer
{
public:
    explicit LibicalTimer(qint64 &total) : m_total(total) { m_timer.start(); }
    ~LibicalTimer() { m_total += m_timer.nsecsElapsed(); }
    LibicalTimer(const LibicalTimer &) = delete;
    LibicalTimer &operator=(const LibicalTimer &) = delete;

private:
    qint64 &m_total;
    QElapsedTimer m_timer;
};

// The X- properties that carry this program's task-block marks (SystemEvent::isTaskBlock and
// taskListIdentifier).
inline constexpr const char *kTaskBlockProperty = "X-TOVRELA-TASK-BLOCK";
inline constexpr const char *kTaskListIdProperty = "X-TOVRELA-TASK-LIST-ID";

// A rule read from its text. libical hands RSCALE over as a string for the caller to free:
// it is copied into `rscale`, which the rule then points at.
inline icalrecurrencetype ruleFromText(const char *value, QByteArray &rscale)
{
    icalrecurrencetype rule = icalrecurrencetype_from_string(value);
    rscale = QByteArray(rule.rscale);
    icalmemory_free_buffer(rule.rscale);
    rule.rscale = rscale.isNull() ? nullptr : rscale.data();
    return rule;
}

inline QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace ics
