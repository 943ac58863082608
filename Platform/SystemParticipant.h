#pragma once

#include <QHashFunctions>
#include <QString>

// An ATTENDEE or ORGANIZER of a stored event, in the file's own words.
struct SystemParticipant
{
    QString url; // the calendar address, e.g. "mailto:ada@example.com"
    QString name; // CN
    QString status; // PARTSTAT, e.g. "ACCEPTED"; empty when absent
    QString role; // ROLE, e.g. "OPT-PARTICIPANT"; empty when absent
    QString type; // CUTYPE, e.g. "INDIVIDUAL"; empty when absent

    bool operator==(const SystemParticipant &) const = default;
};

inline size_t qHash(const SystemParticipant &participant, size_t seed = 0) noexcept
{
    return qHashMulti(seed, participant.url, participant.name, participant.status, participant.role,
        participant.type);
}
