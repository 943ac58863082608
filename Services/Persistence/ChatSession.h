#pragma once

#include "Services/Persistence/FetchRequest.h"
#include "Utilities/Date.h"

#include <QString>
#include <QUuid>

#include <optional>

class ManagedObjectContext;

// One conversation of the assistant, as the chat store keeps it. The object's identity is its
// id: a copy handed to another context is looked up there by id. Its messages are read through
// ManagedObjectContext::messages().
struct ChatSession
{
    static constexpr const char *entityName = "ChatSession";

    QUuid id;
    std::optional<QString> title;
    Date startedAt;
    Date updatedAt;
    qint16 vectorVersion = 0;

    // A new session inserted into the context (not saved): fresh id, started and updated now.
    static ChatSession create(ManagedObjectContext &context);
    static FetchRequest fetchRequest() { return {QString::fromLatin1(entityName), {}}; }

    friend bool operator==(const ChatSession &, const ChatSession &) = default;
};
