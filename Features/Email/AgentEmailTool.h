#pragma once

#include "Models/EmailThread.h"
#include "Services/GmailService.h"
#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

// Tones an assistant-written e-mail could take; none are offered yet.
enum class EmailTone {};

// Mail helpers for the assistant. Nothing creates the tool yet; its operations answer with
// empty results.
class AgentEmailTool
{
public:
    AgentEmailTool() = default;

    QCoro::Task<QString> generateEmailDraft(const QString &context, EmailTone tone);
    QString summarizeEmailThread(const EmailThread &thread) const;
    QCoro::Task<QString> suggestReply(
        const EmailMessage &to, const std::optional<QString> &context);
    QStringList extractActionItems(const EmailThread &thread) const;
    QCoro::Task<bool> scheduleEmailSend(
        const QString &emailDraft, const QString &to, const QString &subject, Date sendAt);

private:
    GmailService gmailService;
};
