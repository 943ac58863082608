#include "Features/Assistant/AssistantViewModel.h"

#include "Features/Calendar/CalendarViewModel.h"
#include "Services/Persistence/ChatStorage.h"
#include "Services/Persistence/CoreDataStack.h"
#include "Services/Persistence/PersistentStoreError.h"
#include "Utilities/Console.h"

AssistantViewModel::AssistantViewModel(CalendarViewModel *calendarViewModel, QObject *parent)
    : AssistantViewModel(calendarViewModel, CoreDataStack::shared(), parent)
{ }

AssistantViewModel::AssistantViewModel(
    CalendarViewModel *calendarViewModel, CoreDataStack &stack, QObject *parent)
    : QObject(parent), m_calendarViewModel(calendarViewModel), m_stack(stack)
{
    loadOrCreateSession();
}

CalendarViewModel *AssistantViewModel::calendarViewModel() const
{
    return m_calendarViewModel.data();
}

void AssistantViewModel::loadOrCreateSession()
{
    const ChatStorage storage(m_stack);
    const QList<ChatSession> sessions = storage.allSessions();
    if (!sessions.isEmpty()) {
        m_currentSession = sessions.constFirst();
        m_messages = storage.loadMessages(*m_currentSession);
        Q_EMIT messagesChanged();
        return;
    }
    ManagedObjectContext &context = m_stack.container().viewContext();
    try {
        const ChatSession session = ChatSession::create(context);
        context.save();
        m_currentSession = session;
    } catch (const PersistentStoreError &error) {
        // The conversation still works in memory; only its history is not kept.
        Console::print(QStringLiteral("❌ Failed to create chat session: ") + error.description());
    }
}
