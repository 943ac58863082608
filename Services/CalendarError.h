#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// The one error type of the calendar back ends. Callers tell accessDenied apart (sign-in or
// permission problems stop a migration, for one) and show errorDescription() for the rest.
class CalendarError : public std::exception
{
public:
    enum class Kind { saveFailed, accessDenied, notFound };

    // What a saveFailed wraps: where the failure came from ("GoogleCalendar" with the HTTP
    // status, the system calendar store, a decoding failure) and its text, when it has one.
    struct UnderlyingError
    {
        QString domain;
        int code = 0;
        std::optional<QString> description;

        // The description, or the generic text for the domain and code.
        QString localizedDescription() const;
    };

    static CalendarError saveFailed(UnderlyingError error);
    // A failed read (a list of calendars or events): the kind callers test is still saveFailed,
    // but the text says that reading failed.
    static CalendarError readFailed(UnderlyingError error);
    static CalendarError accessDenied();
    // Google turned the access token down (HTTP 401): the permission text would send the user
    // to the wrong place, so this one asks for a new sign-in. Its kind is still accessDenied.
    static CalendarError googleSignInRequired();
    // A Google call with no Google session to send: the user has to sign in first. Its kind is
    // still accessDenied.
    static CalendarError googleNotSignedIn();
    static CalendarError notFound();

    Kind kind() const { return m_kind; }
    bool isAccessDenied() const { return m_kind == Kind::accessDenied; }
    // Either of the two above: the user is asked to sign in to Google.
    bool isGoogleSignInRequired() const { return m_signIn != SignIn::none; }
    const std::optional<UnderlyingError> &underlyingError() const { return m_underlying; }

    QString errorDescription() const;
    const char *what() const noexcept override;

private:
    explicit CalendarError(Kind kind) : m_kind(kind) { }

    enum class SignIn { none, rejected, missing };

    Kind m_kind;
    SignIn m_signIn = SignIn::none;
    bool m_reading = false;
    std::optional<UnderlyingError> m_underlying;
    mutable QByteArray m_what;
};
