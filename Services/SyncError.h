/*
 * Pairs a failure kind with optional detail text and turns the two into a sentence for display.
 */
#pragma once

#include <QString>

#include <exception>

// Why a full sync ended early.
class SyncError : public std::exception
{
public:
    enum class Kind { networkError, unknownError, notAuthenticated, calendarAccessDenied,
        gmailAccessDenied };

    // The details reach the description for networkError, as a suffix, and for unknownError, as
    // the whole text, which is then empty without them. The other kinds ignore them.
    explicit SyncError(Kind kind, QString details = {}) : m_kind(kind), m_details(std::move(details))
    {
    }

    Kind kind() const { return m_kind; }
    QString localizedDescription() const
    {
        switch (m_kind) {
        case Kind::networkError:
            return QStringLiteral("A network request failed: ") + m_details;
        case Kind::unknownError:
            return m_details;
        case Kind::notAuthenticated:
            return QStringLiteral("Not signed in to Google.");
        case Kind::calendarAccessDenied:
            return QStringLiteral("Calendar access was denied.");
        case Kind::gmailAccessDenied:
            return QStringLiteral("Gmail access was denied.");
        }
        return {};
    }
    // Says nothing of the kind; readable text comes from localizedDescription.
    const char *what() const noexcept override { return "SyncError"; }

private:
    Kind m_kind;
    QString m_details;
};
