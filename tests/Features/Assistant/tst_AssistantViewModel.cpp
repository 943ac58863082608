#include "Features/Assistant/AssistantViewModel.h"
#include "Services/Persistence/ChatStorage.h"
#include "Services/Persistence/CoreDataStack.h"
#include "Services/Persistence/ManagedObjectContext.h"
#include "Utilities/Clock.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

class tst_AssistantViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anEmptyStoreGetsOneNewSession()
    {
        CoreDataStack stack(true);
        const AssistantViewModel first(nullptr, stack);
        QVERIFY(first.currentSession().has_value());
        QCOMPARE(first.messageCount(), 0);
        const QList<ChatSession> stored = ChatStorage(stack).allSessions();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.constFirst().id, first.currentSession()->id);

        // The next start continues that session instead of making another.
        const AssistantViewModel second(nullptr, stack);
        QCOMPARE(second.currentSession()->id, first.currentSession()->id);
        QCOMPARE(ChatStorage(stack).allSessions().size(), 1);
    }

    void theNewestSessionIsContinuedWithItsMessages()
    {
        CoreDataStack stack(true);
        ManagedObjectContext &context = stack.container().viewContext();
        Clock::setManual(Date::fromTimeIntervalSince1970(1'800'000'000));
        const ChatSession older = ChatSession::create(context);
        Clock::advance(60);
        ChatSession newer = ChatSession::create(context);
        ChatMessage::create(
            context, 0, QStringLiteral("user"), QStringLiteral("Plan my week"), newer);
        ChatMessage::create(
            context, 1, QStringLiteral("assistant"), QStringLiteral("Disabled"), newer);
        context.save();
        Clock::reset();

        const AssistantViewModel assistant(nullptr, stack);
        QCOMPARE(assistant.currentSession()->id, newer.id);
        QCOMPARE(assistant.messageCount(), 2);
        QCOMPARE(assistant.messages().constFirst().content, QStringLiteral("Plan my week"));
        QVERIFY(older.id != newer.id);
    }
};

TOVRELA_TEST_MAIN(tst_AssistantViewModel)
#include "tst_AssistantViewModel.moc"
