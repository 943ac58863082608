/*
 * Builds calendar errors through named factories and turns them into text for the user. Callers
 * branch on the three kinds; the sign-in mark and the reading flag refine the wording without
 * adding a kind.
 */
#include "Services/CalendarError.h"

#include "Utilities/AppPaths.h"

#include <QDir>

QString CalendarError::UnderlyingError::localizedDescription() const
{
    // Tests for presence, not content, so an empty description is returned as it is. Without one,
    // domain "GoogleCalendar" and code 500 end in "(GoogleCalendar error 500.)".
    if (description)
        return *description;
    return QStringLiteral("The operation couldn’t be completed. (%1 error %2.)")
        .arg(domain)
        .arg(code);
}

CalendarError CalendarError::saveFailed(UnderlyingError error)
{
    CalendarError result(Kind::saveFailed);
    result.m_underlying = std::move(error);
    return result;
}

CalendarError CalendarError::readFailed(UnderlyingError error)
{
    CalendarError result = saveFailed(std::move(error));
    result.m_reading = true;
    return result;
}

CalendarError CalendarError::accessDenied()
{
    return CalendarError(Kind::accessDenied);
}

CalendarError CalendarError::googleSignInRequired()
{
    CalendarError result(Kind::accessDenied);
    result.m_signIn = SignIn::rejected;
    return result;
}

CalendarError CalendarError::googleNotSignedIn()
{
    CalendarError result(Kind::accessDenied);
    result.m_signIn = SignIn::missing;
    return result;
}

CalendarError CalendarError::notFound()
{
    return CalendarError(Kind::notFound);
}

QString CalendarError::errorDescription() const
{
    switch (m_kind) {
    case Kind::saveFailed:
        return (m_reading ? QStringLiteral("Failed to read calendar data: ")
                          : QStringLiteral("Failed to save calendar data: "))
            + (m_underlying ? m_underlying->localizedDescription() : QString());
    case Kind::accessDenied:
        // The sign-in cases come first, since they share the accessDenied kind; a denial without a
        // mark falls through to the folder text.
        if (m_signIn == SignIn::rejected)
            return QStringLiteral(
                "Google did not accept the sign-in for your calendars. Please sign in to Google "
                "again.");
        if (m_signIn == SignIn::missing)
            return QStringLiteral(
                "You are not signed in to Google. Please sign in to Google to use your Google "
                "calendars.");
        // The system store is a folder here: say which one, and what it needs.
        return QStringLiteral("Calendar access was denied. Make sure the calendars folder (%1) "
                              "exists and that you may read and write it.")
            .arg(QDir::toNativeSeparators(
                AppPaths::applicationSupportDirectory() + QStringLiteral("/calendars")));
    case Kind::notFound: return QStringLiteral("The requested calendar event could not be found.");
    }
    return {};
}

const char *CalendarError::what() const noexcept
{
    // The bytes are kept in a member because the returned pointer has to outlive this call. It
    // holds until what() is called again on the same object or the object is destroyed.
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}
