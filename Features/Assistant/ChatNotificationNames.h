#pragma once

#include <QString>

// The in-process notifications a chat screen would post to the assistant, and the userInfo
// key that carries a notification's object (a ChatSession in a QVariant).
struct ChatNotificationNames
{
    static QString didSelectChatSession() { return QStringLiteral("didSelectChatSession"); }
    static QString didRequestNewChat() { return QStringLiteral("didRequestNewChat"); }
    static QString objectKey() { return QStringLiteral("object"); }
};
