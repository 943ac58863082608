#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"

#include <QList>
#include <QString>
#include <QStringList>

// Mail as the program holds it in memory: a conversation, its messages and their attachments.
// A record is recognised by its `id`; records are replaced, never changed in place.

struct EmailAttachment
{
    QString id;
    QString filename;
    QString mimeType;
    qint64 size = 0;
};

struct EmailMessage
{
    QString id;
    QString sender;
    QStringList recipient;
    QString subject;
    QString body;
    Date timestamp;
    bool isRead = false;
    QList<EmailAttachment> attachments;
};

struct EmailThread
{
    QString id;
    QString subject;
    QStringList participants;
    QList<EmailMessage> messages;
    Date lastUpdated;
    bool isRead = false;
    bool hasAttachments = false;
};

template<>
struct JsonCoding<EmailAttachment>
{
    static boost::json::value encode(const EmailAttachment &value, const CodingContext &context);
    static EmailAttachment decode(const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<EmailMessage>
{
    static boost::json::value encode(const EmailMessage &value, const CodingContext &context);
    static EmailMessage decode(const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<EmailThread>
{
    static boost::json::value encode(const EmailThread &value, const CodingContext &context);
    static EmailThread decode(const boost::json::value &value, const CodingContext &context);
};
