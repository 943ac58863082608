/*
 * Builds the Gmail errors that carry a payload and turns every kind into two texts, a sentence for
 * the user and a short form for the console. The texts are chosen by kind and, in the user's
 * sentence for networkError, by domain as well.
 */
#include "Services/GmailError.h"

GmailError GmailError::networkError(QString domain, int code, QString details)
{
    GmailError error(Kind::networkError);
    error.m_domain = std::move(domain);
    error.m_code = code;
    error.m_details = std::move(details);
    return error;
}

GmailError GmailError::invalidResponse(QString details)
{
    GmailError error(Kind::invalidResponse);
    error.m_details = std::move(details);
    return error;
}

QString GmailError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::notAuthenticated:
        return QStringLiteral("Gmail needs you to sign in to Google again.");
    case Kind::invalidResponse:
        return m_details.isEmpty()
            ? QStringLiteral("Gmail sent a response that could not be read.")
            : QStringLiteral("Gmail sent a response that could not be read: ") + m_details;
    case Kind::quotaExceeded: return QStringLiteral("The Gmail request quota is used up.");
    case Kind::networkError:
        // The domain tells an answer from a failure to get one: "GmailAPI" with 503 gives "Gmail
        // answered with HTTP 503." Details are joined after arg(), so a "%1" inside them stays
        // text.
        if (m_domain == u"GmailAPI")
            return m_details.isEmpty()
                ? QStringLiteral("Gmail answered with HTTP %1.").arg(m_code)
                : QStringLiteral("Gmail answered with HTTP %1. ").arg(m_code) + m_details;
        return QStringLiteral("Could not reach Gmail: ") + m_details;
    }
    return {};
}

QString GmailError::debugDescription() const
{
    switch (m_kind) {
    case Kind::notAuthenticated: return QStringLiteral("notAuthenticated");
    case Kind::invalidResponse: return QStringLiteral("invalidResponse");
    case Kind::quotaExceeded: return QStringLiteral("quotaExceeded");
    case Kind::networkError: return QStringLiteral("networkError(%1 %2)").arg(m_domain).arg(m_code);
    }
    return {};
}

const char *GmailError::what() const noexcept
{
    // Kept in the mutable member because the returned pointer must outlive this call; it holds
    // until the next what() or the end of the object.
    m_what = debugDescription().toUtf8();
    return m_what.constData();
}
