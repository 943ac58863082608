/*
 * Answers each mail helper at once with a fixed empty value (an empty string, an empty list or
 * false), without reading its arguments or asking the mail service.
 */
#include "Features/Email/AgentEmailTool.h"

QCoro::Task<QString> AgentEmailTool::generateEmailDraft(const QString &, EmailTone)
{
    co_return QString();
}

QString AgentEmailTool::summarizeEmailThread(const EmailThread &) const
{
    return {};
}

QCoro::Task<QString> AgentEmailTool::suggestReply(
    const EmailMessage &, const std::optional<QString> &)
{
    co_return QString();
}

QStringList AgentEmailTool::extractActionItems(const EmailThread &) const
{
    return {};
}

QCoro::Task<bool> AgentEmailTool::scheduleEmailSend(
    const QString &, const QString &, const QString &, Date)
{
    co_return false;
}
