#pragma once

#include <QString>

#include <exception>

// Failures of the Gmail client. A failed fetch is always reported as one of these, so callers
// keep the mail they had and say what went wrong.
class GmailError : public std::exception
{
public:
    enum class Kind { networkError, notAuthenticated, invalidResponse, quotaExceeded };

    static GmailError networkError(QString domain, int code, QString details);
    static GmailError notAuthenticated() { return GmailError(Kind::notAuthenticated); }
    static GmailError invalidResponse(QString details = {});
    static GmailError quotaExceeded() { return GmailError(Kind::quotaExceeded); }

    Kind kind() const { return m_kind; }
    // For networkError: "GmailAPI" with the HTTP status, or "Network" with the transfer error.
    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }

    QString localizedDescription() const;
    // Case and payload, for the console: "networkError(GmailAPI 500)".
    QString debugDescription() const;
    const char *what() const noexcept override;

private:
    explicit GmailError(Kind kind) : m_kind(kind) { }

    Kind m_kind;
    QString m_domain;
    int m_code = 0;
    QString m_details;
    mutable QByteArray m_what;
};
