#pragma once

#include "Utilities/Date.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

// One row of the chat. Two rows are the same when their id and text are: a row whose text
// grows while a reply streams in is a changed row.
struct ChatBubble
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(bool isFromUser MEMBER isFromUser)

public:
    QUuid id;
    QString content;
    bool isFromUser = false;
    Date timestamp;

    friend bool operator==(const ChatBubble &a, const ChatBubble &b)
    {
        return a.id == b.id && a.content == b.content;
    }
};
