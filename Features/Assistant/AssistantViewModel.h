#pragma once

#include "Services/Persistence/ChatMessage.h"
#include "Services/Persistence/ChatSession.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CalendarViewModel;
class CoreDataStack;

// The assistant's conversation state: the newest stored chat session with its messages, or a
// new session when the chat store holds none. The agent that answers works with the calendar
// view model it is given; no screen shows the chat.
class AssistantViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composition root")
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)

public:
    // The program's chat store.
    explicit AssistantViewModel(CalendarViewModel *calendarViewModel, QObject *parent = nullptr);
    AssistantViewModel(
        CalendarViewModel *calendarViewModel, CoreDataStack &stack, QObject *parent = nullptr);

    CalendarViewModel *calendarViewModel() const;
    const std::optional<ChatSession> &currentSession() const { return m_currentSession; }
    const QList<ChatMessage> &messages() const { return m_messages; }
    int messageCount() const { return int(m_messages.size()); }

Q_SIGNALS:
    void messagesChanged();

private:
    void loadOrCreateSession();

    QPointer<CalendarViewModel> m_calendarViewModel;
    CoreDataStack &m_stack;
    std::optional<ChatSession> m_currentSession;
    QList<ChatMessage> m_messages;
};
