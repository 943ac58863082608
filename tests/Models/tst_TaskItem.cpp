#include "Models/JSONCoding.h"
#include "Models/TaskItem.h"
#include "Models/TaskItemArrayReader.h"
#include "Utilities/Clock.h"
#include "tests/support/TestEnvironment.h"

#include <cmath>
#include <limits>

namespace {

// JSON written with single quotes, for readable tables.
QByteArray json(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

const QByteArray minimalTask = json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
                                    "'listId':'11111111-2222-3333-4444-555555555555','title':'T'");

TaskItem fullTask()
{
    TaskItem task;
    task.id = QUuid::createUuid();
    task.listId = QUuid::createUuid();
    task.title = QStringLiteral("Write report");
    task.description = QStringLiteral("With the numbers");
    task.dueDate = Date::fromTimeIntervalSinceReferenceDate(760000000.25);
    task.priority = TaskPriority::urgent;
    task.status = TaskStatus::inProgress;
    task.isImportant = true;
    task.tags = {QUuid::createUuid(), QUuid::createUuid()};
    task.properties.insert(QStringLiteral("Estimated Time"), PropertyValue::number(1.5));
    task.properties.insert(QStringLiteral("Link"), PropertyValue::url(QStringLiteral("x")));
    task.position = -12;
    task.createdAt = Date::fromTimeIntervalSinceReferenceDate(750000000.5);
    task.updatedAt = Date::fromTimeIntervalSinceReferenceDate(750000100.5);
    task.childListId = QUuid::createUuid();
    task.childListColorHex = QStringLiteral("#78B9E6");
    return task;
}

} // namespace

class tst_TaskItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setManual(Date::fromTimeIntervalSince1970(1700000000.75)); }
    void cleanup() { Clock::reset(); }

    void enumerations()
    {
        QCOMPARE(allCases<TaskStatus>(),
            (QList<TaskStatus> {TaskStatus::pending, TaskStatus::inProgress, TaskStatus::completed,
                TaskStatus::cancelled, TaskStatus::blocked}));
        QCOMPARE(allCases<TaskPriority>(),
            (QList<TaskPriority> {TaskPriority::low, TaskPriority::medium, TaskPriority::high,
                TaskPriority::urgent}));
        QCOMPARE(rawValue(TaskStatus::inProgress), QStringLiteral("In Progress"));
        QCOMPARE(fromRawValue<TaskStatus>(QStringLiteral("In Progress")), TaskStatus::inProgress);
        QCOMPARE(fromRawValue<TaskStatus>(QStringLiteral("in progress")), std::nullopt);
        QCOMPARE(fromRawValue<TaskStatus>(QStringLiteral("Pending ")), std::nullopt);
        QCOMPARE(fromRawValue<TaskPriority>(QStringLiteral("Urgent")), TaskPriority::urgent);
        QCOMPARE(fromRawValue<TaskPriority>(QStringLiteral("urgent")), std::nullopt);
    }

    void minimalTaskGetsDefaults()
    {
        const TaskItem task = JSONDecoder().decode<TaskItem>(minimalTask + "}");
        QCOMPARE(task.id, QUuid("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"));
        QCOMPARE(task.title, QStringLiteral("T"));
        QCOMPARE(task.description, std::nullopt);
        QCOMPARE(task.dueDate, std::nullopt);
        QCOMPARE(task.priority, TaskPriority::medium);
        QCOMPARE(task.status, TaskStatus::pending);
        QCOMPARE(task.isImportant, false);
        QVERIFY(task.tags.isEmpty());
        QVERIFY(task.properties.isEmpty());
        QCOMPARE(task.createdAt, Clock::now());
        QCOMPARE(task.updatedAt, Clock::now());
        QCOMPARE(task.position, qint64(1700000000));
        QCOMPARE(task.childListId, std::nullopt);
        QCOMPARE(task.childListColorHex, std::nullopt);
    }

    void positionDefaults_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<qint64>("position");
        QTest::newRow("reference date") << json(",'createdAt':0") << qint64(978307200);
        QTest::newRow("null position")
            << json(",'createdAt':0,'position':null") << qint64(978307200);
        QTest::newRow("stored position kept") << json(",'createdAt':0,'position':3") << qint64(3);
        QTest::newRow("before 1970") << json(",'createdAt':-978307201.5") << qint64(-1);
        QTest::newRow("within a second before 1970")
            << json(",'createdAt':-978307200.5") << qint64(0);
        QTest::newRow("whole double position") << json(",'position':7.0") << qint64(7);
    }

    void positionDefaults()
    {
        QFETCH(QByteArray, extra);
        QFETCH(qint64, position);
        QCOMPARE(JSONDecoder().decode<TaskItem>(minimalTask + extra + "}").position, position);
    }

    void malformedTasksFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        const QByteArray ids = json("'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
                                    "'listId':'11111111-2222-3333-4444-555555555555'");
        QTest::newRow("not an object") << json("[]");
        QTest::newRow("missing id") << json("{'listId':'11111111-2222-3333-4444-555555555555',"
                                            "'title':'T'}");
        QTest::newRow("null title") << "{" + ids + json(",'title':null}");
        QTest::newRow("missing title") << "{" + ids + "}";
        QTest::newRow("wrong-case key") << "{" + ids + json(",'Title':'T'}");
        QTest::newRow("malformed id") << json("{'id':'E621E1F8C36C495A93FC0C247A3E6E5F',"
                                              "'listId':'11111111-2222-3333-4444-555555555555',"
                                              "'title':'T'}");
        QTest::newRow("title number") << "{" + ids + json(",'title':5}");
        QTest::newRow("unknown priority") << minimalTask + json(",'priority':'Critical'}");
        QTest::newRow("status case") << minimalTask + json(",'status':'completed'}");
        QTest::newRow("important string") << minimalTask + json(",'isImportant':'true'}");
        QTest::newRow("tags object") << minimalTask + json(",'tags':{}}");
        QTest::newRow("bad tag") << minimalTask + json(",'tags':['x']}");
        QTest::newRow("properties array") << minimalTask + json(",'properties':[]}");
        QTest::newRow("bad property")
            << minimalTask + json(",'properties':{'A':{'text':{'_0':1}}}}");
        QTest::newRow("two case keys")
            << minimalTask + json(",'properties':{'A':{'text':{'_0':'a'},'url':{'_0':'b'}}}}");
        QTest::newRow("fractional position") << minimalTask + json(",'position':1.5}");
        QTest::newRow("huge position") << minimalTask + json(",'position':1e300}");
        QTest::newRow("position too big")
            << minimalTask + json(",'position':18446744073709551615}");
        QTest::newRow("createdAt beyond positions") << minimalTask + json(",'createdAt':1e300}");
        QTest::newRow("createdAt beyond double") << minimalTask + json(",'createdAt':1e400}");
        QTest::newRow("createdAt text") << minimalTask + json(",'createdAt':'2024-01-01'}");
        QTest::newRow("colour number") << minimalTask + json(",'childListColorHex':1}");
        QTest::newRow("not json") << json("{'id':");
    }

    void malformedTasksFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<TaskItem>(json));
    }

    void oneBadTaskFailsTheFile()
    {
        const QByteArray file = "[" + minimalTask + "}," + minimalTask + json(",'status':'Done'}]");
        try {
            JSONDecoder().decode<QList<TaskItem>>(file);
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            QCOMPARE(error.codingPath(),
                (QStringList {QStringLiteral("[1]"), QStringLiteral("status")}));
        }
    }

    void nullOptionalsReadAsAbsent()
    {
        const TaskItem task = JSONDecoder().decode<TaskItem>(minimalTask
            + json(",'description':null,'dueDate':null,'priority':null,'status':null,"
                   "'isImportant':null,'tags':null,'properties':null,'childListId':null,"
                   "'childListColorHex':null,'unknown':[1,2]}"));
        QCOMPARE(task.description, std::nullopt);
        QCOMPARE(task.priority, TaskPriority::medium);
        QCOMPARE(task.status, TaskStatus::pending);
        QVERIFY(task.tags.isEmpty());
    }

    void duplicateTagsCollapse()
    {
        const TaskItem task = JSONDecoder().decode<TaskItem>(minimalTask
            + json(",'tags':['E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
                   "'e621e1f8-c36c-495a-93fc-0c247a3e6e5f']}"));
        QCOMPARE(task.tags.size(), 1);
    }

    void roundTripsInBothDateForms_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::newRow("reference seconds") << int(DateEncodingStrategy::secondsSinceReferenceDate);
        QTest::newRow("iso8601") << int(DateEncodingStrategy::iso8601);
    }

    void roundTripsInBothDateForms()
    {
        QFETCH(int, strategy);
        TaskItem task = fullTask();
        if (strategy == int(DateEncodingStrategy::iso8601)) {
            // The text form holds whole seconds.
            task.dueDate = Date::fromTimeIntervalSince1970(1705314600);
            task.createdAt = Date::fromTimeIntervalSince1970(1705314000);
            task.updatedAt = Date::fromTimeIntervalSince1970(1705314060);
        }
        task.syncTaskFieldsToProperties();
        task.updatedAt = task.createdAt.addingTimeInterval(60);
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = DateEncodingStrategy(strategy);
        JSONDecoder decoder;
        decoder.dateDecodingStrategy = DateEncodingStrategy(strategy);
        const TaskItem decoded = decoder.decode<TaskItem>(encoder.encode(task));
        QCOMPARE(decoded, task);
        QCOMPARE(qHash(decoded), qHash(task));
    }

    void keysInDeclarationOrder()
    {
        TaskItem task = fullTask();
        task.description.reset();
        task.dueDate.reset();
        task.childListId.reset();
        task.childListColorHex.reset();
        const boost::json::value value = parseJson(JSONEncoder().encode(task));
        QStringList keys;
        for (const auto &entry : value.as_object())
            keys.push_back(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
        QCOMPARE(keys,
            QString("id listId title priority status isImportant tags properties position "
                    "createdAt updatedAt")
                .split(u' '));
        QCOMPARE(JSONDecoder().decode<TaskItem>(JSONEncoder().encode(task)), task);
    }

    void directTextMatchesTheValueTree_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::newRow("reference seconds") << int(DateEncodingStrategy::secondsSinceReferenceDate);
        QTest::newRow("iso8601") << int(DateEncodingStrategy::iso8601);
    }

    void directTextMatchesTheValueTree()
    {
        // Task files are written without a value tree; both forms must give the same bytes.
        QFETCH(int, strategy);
        TaskItem odd = fullTask();
        odd.title = QStringLiteral("quote \" back \\ slash / tab \t nl \n \x01 \x1f \x7f "
                                   "caf\u00e9 \U0001F600 \b \f \r");
        odd.title.append(QChar(0xD800)); // a lone surrogate
        odd.description.reset();
        odd.childListId.reset();
        odd.properties = {{QStringLiteral("Key \"q\""), PropertyValue::number(-0.0)},
            {QStringLiteral("big"), PropertyValue::number(1e300)},
            {QStringLiteral("whole"), PropertyValue::number(-42)},
            {QStringLiteral("tiny"), PropertyValue::number(5e-324)},
            {QStringLiteral("list"), PropertyValue::multiSelect({QString(), QStringLiteral("\r")})},
            {QStringLiteral("when"), PropertyValue::date(Date::fromTimeIntervalSince1970(1e9))},
            {QStringLiteral("who"), PropertyValue::person(QUuid::createUuid())},
            {QStringLiteral("flag"), PropertyValue::boolean(false)}};
        odd.properties.insert(odd.title, PropertyValue::text(odd.title));
        odd.position = std::numeric_limits<qint64>::min();
        const QList<TaskItem> tasks {fullTask(), odd, TaskItem()};
        const CodingContext context {DateEncodingStrategy(strategy)};
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = DateEncodingStrategy(strategy);
        QCOMPARE(encoder.encode(tasks),
            serializeJson(
                JsonCoding<QList<TaskItem>>::encode(tasks, context), OutputFormatting::compact));
    }

    void nonFinitePropertyFailsEncoding()
    {
        TaskItem task = fullTask();
        task.properties.insert(QStringLiteral("Estimated Time"),
            PropertyValue::number(std::numeric_limits<double>::infinity()));
        QVERIFY_THROWS_EXCEPTION(EncodingError, JSONEncoder().encode(task));
        QVERIFY_THROWS_EXCEPTION(EncodingError, JSONEncoder().encode(QList<TaskItem> {task}));
    }

    void syncFieldsToProperties()
    {
        TaskItem task = fullTask();
        task.status = TaskStatus::inProgress;
        task.priority = TaskPriority::urgent;
        task.dueDate.reset();
        const PropertyValue oldDate
            = PropertyValue::date(Date::fromTimeIntervalSinceReferenceDate(5));
        task.properties = {{QStringLiteral("Due Date"), oldDate},
            {QStringLiteral("Estimated Time"), PropertyValue::number(2)},
            {QStringLiteral("Status"), PropertyValue::text(QStringLiteral("stale"))}};
        Clock::advance(60);
        task.syncTaskFieldsToProperties();
        QCOMPARE(task.properties.value(QStringLiteral("Status")),
            PropertyValue::select(QStringLiteral("In Progress")));
        QCOMPARE(task.properties.value(QStringLiteral("Priority")),
            PropertyValue::select(QStringLiteral("Urgent")));
        QCOMPARE(task.properties.value(QStringLiteral("Due Date")), oldDate);
        QCOMPARE(task.properties.value(QStringLiteral("Estimated Time")), PropertyValue::number(2));
        QCOMPARE(task.properties.size(), 4);
        QCOMPARE(task.updatedAt, Clock::now());

        const Date due = Date::fromTimeIntervalSinceReferenceDate(99);
        task.dueDate = due;
        task.syncTaskFieldsToProperties();
        QCOMPARE(task.properties.value(QStringLiteral("Due Date")), PropertyValue::date(due));
    }

    void syncSystemPropertyToTask_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("valueKind"); // 0 select, 1 text, 2 date
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changes");
        QTest::newRow("status") << "Status" << 0 << "Completed" << true;
        QTest::newRow("status unknown text") << "Status" << 0 << "Done" << false;
        QTest::newRow("status as text case") << "Status" << 1 << "Completed" << false;
        QTest::newRow("key case") << "status" << 0 << "Completed" << false;
        QTest::newRow("priority") << "Priority" << 0 << "High" << true;
        QTest::newRow("priority lower case") << "Priority" << 0 << "high" << false;
        QTest::newRow("due date") << "Due Date" << 2 << "" << true;
        QTest::newRow("due date text") << "Due Date" << 1 << "tomorrow" << false;
        QTest::newRow("other key") << "Estimated Time" << 0 << "High" << false;
    }

    void syncSystemPropertyToTask()
    {
        QFETCH(QString, key);
        QFETCH(int, valueKind);
        QFETCH(QString, text);
        QFETCH(bool, changes);
        const TaskItem before = fullTask();
        TaskItem task = before;
        const Date newDue = Date::fromTimeIntervalSinceReferenceDate(123);
        const PropertyValue value = valueKind == 0 ? PropertyValue::select(text)
            : valueKind == 1                       ? PropertyValue::text(text)
                                                   : PropertyValue::date(newDue);
        Clock::advance(60);
        task.syncSystemPropertyToTask(key, value);
        QCOMPARE(task.updatedAt, before.updatedAt);
        QCOMPARE(task.properties, before.properties);
        QCOMPARE(task == before, !changes);
        if (changes && key == u"Status")
            QCOMPARE(task.status, TaskStatus::completed);
        if (changes && key == u"Priority")
            QCOMPARE(task.priority, TaskPriority::high);
        if (changes && key == u"Due Date")
            QCOMPARE(task.dueDate, newDue);
    }

    void equalityCoversEveryField()
    {
        const TaskItem task = fullTask();
        TaskItem other = task;
        QCOMPARE(other, task);
        other.updatedAt = other.updatedAt.addingTimeInterval(1);
        QVERIFY(other != task);
        other = task;
        other.properties.insert(QStringLiteral("Link"), PropertyValue::text(QStringLiteral("x")));
        QVERIFY(other != task);
        other = task;
        other.childListColorHex.reset();
        QVERIFY(other != task);
        // Members kept from a file are no part of the task's value.
        other = task;
        other.unknownMembers = "\"later\":1";
        QCOMPARE(other, task);
        QCOMPARE(qHash(other), qHash(task));
    }

    void propertiesAndTagsAreAMapAndASet()
    {
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        TaskItemTags tags {a, b, a};
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags, (TaskItemTags {b, a}));
        QCOMPARE(qHash(tags), qHash(TaskItemTags {b, a}));
        QVERIFY(tags != (TaskItemTags {a}));
        QVERIFY(tags.remove(a));
        QVERIFY(!tags.remove(a));
        QVERIFY(!tags.contains(a) && tags.contains(b));

        PropertyValueMap values {{"One", PropertyValue::number(1)}, {"Two", PropertyValue::text("2")}};
        PropertyValueMap reordered {{"Two", PropertyValue::text("2")}, {"One", PropertyValue::number(1)}};
        QCOMPARE(values, reordered);
        QCOMPARE(qHash(values), qHash(reordered));
        values.insert("One", PropertyValue::number(3));
        QCOMPARE(values.keys(), QStringList({"One", "Two"}));
        QCOMPARE(values.value("One"), PropertyValue::number(3));
        QVERIFY(values != reordered);
        QCOMPARE(values.value("Three"), PropertyValue());
        QVERIFY(values.constFind("Three") == values.cend());
        QCOMPARE(values.constFind("Two").value(), PropertyValue::text("2"));
        QCOMPARE(values.remove("One"), 1);
        QCOMPARE(values.remove("One"), 0);
        QCOMPARE(values.keys(), QStringList({"Two"}));
        // Same case and canonically equal text, as the values compare.
        QCOMPARE((PropertyValueMap {{"k", PropertyValue::text("caf\u00e9")}}),
            (PropertyValueMap {{"k", PropertyValue::text("cafe\u0301")}}));
    }

    // The task file's direct reader and the value tree must read every text alike: the same
    // tasks with the same kept members, property order and tags, or the same error. The direct
    // reader takes the form this program writes and leaves anything else to the tree.
    void fileReaderMatchesTheTreeReader_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("direct");

        TaskItem every = fullTask();
        every.properties = {{"text", PropertyValue::text("t \"q\" \\ \n")},
            {"number", PropertyValue::number(0.1)}, {"whole", PropertyValue::number(-3)},
            {"date", PropertyValue::date(Date::fromTimeIntervalSinceReferenceDate(1.5e8))},
            {"boolean", PropertyValue::boolean(true)}, {"select", PropertyValue::select("High")},
            {"multiSelect", PropertyValue::multiSelect({"a", "", "c"})},
            {"none chosen", PropertyValue::multiSelect({})},
            {"person", PropertyValue::person(QUuid::createUuid())},
            {"url", PropertyValue::url("https://x.example/?a=1&b=\u00e9")},
            {"email", PropertyValue::email("A@B.example")}, {"phone", PropertyValue::phone("+1 2")},
            {"relation", PropertyValue::relation(QUuid::createUuid())},
            {"caf\u00e9 \U0001F600", PropertyValue::text("\U0001F600")}};
        TaskItem bare;
        bare.id = QUuid::createUuid();
        bare.listId = every.listId;
        const QByteArray written = JSONEncoder().encode(QList<TaskItem> {every, bare});
        QTest::newRow("as written, every kind of value") << written << true;
        QTest::newRow("empty") << QByteArray("[]") << true;
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + written << true;
        JSONEncoder pretty;
        pretty.outputFormatting = OutputFormatting::prettyPrintedSortedKeys;
        QTest::newRow("pretty, keys sorted") << pretty.encode(QList<TaskItem> {every}) << true;
        TaskItem longText = every;
        longText.title = QString(20000, u'\\') + QStringLiteral("\u00e9") + QString(9000, u'x');
        longText.properties.insert(longText.title, PropertyValue::select(longText.title));
        QTest::newRow("long escaped text")
            << JSONEncoder().encode(QList<TaskItem> {longText}) << true;

        const QByteArray minimal = json("[{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
                                        "'listId':'11111111-2222-3333-4444-555555555555',"
                                        "'title':'T','position':4,'createdAt':1,'updatedAt':2");
        const auto row = [&](const char *name, const char *members, bool direct) {
            QTest::newRow(name) << minimal + json(members) + "}]" << direct;
        };
        row("no optional members", "", true);
        row("repeated tag", ",'tags':['E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
            "'e621e1f8-c36c-495a-93fc-0c247a3e6e5f']", true);
        row("whole number property", ",'properties':{'n':{'number':{'_0':3}}}", true);
        row("unknown member", ",'later':{'x':[1,'two',null,true]},'more':-1", false);
        row("null member", ",'description':null", false);
        row("member twice", ",'title':'again'", false);
        row("property twice", ",'properties':{'n':{'text':{'_0':'a'}},'n':{'text':{'_0':'b'}}}",
            false);
        row("property with a further outer key", ",'properties':{'n':{'text':{'_0':'a'},'x':1}}",
            false);
        row("property with a further inner key", ",'properties':{'n':{'text':{'_0':'a','x':1}}}",
            false);
        row("property with two cases",
            ",'properties':{'n':{'text':{'_0':'a'},'url':{'_0':'b'}}}", false);
        row("position as a fraction-free double", ",'position':4.0", false);
        row("status of another case", ",'status':'pending'", false);
        row("text where a number belongs", ",'dueDate':'soon'", false);
        row("malformed id", ",'childListId':'E621E1F8-C36C-495A-93FC-0C247A3E6E5'", false);
        row("number out of range", ",'dueDate':1e400", false);
        QTest::newRow("no position") << json("[{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
                                             "'listId':'11111111-2222-3333-4444-555555555555',"
                                             "'title':'T','createdAt':100.5}]")
                                     << false;
        QTest::newRow("not JSON") << QByteArray("[{\"id\":") << false;
        QTest::newRow("trailing text") << written + " x" << false;
        QTest::newRow("not an array") << QByteArray("{}") << false;
    }

    void fileReaderMatchesTheTreeReader()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, direct);
        const std::string_view view(text.constData(), std::size_t(text.size()));
        QCOMPARE(TaskItemArrayReader::read(view).has_value(), direct);

        std::optional<QList<TaskItem>> fromTree;
        QString treeError;
        try {
            fromTree = JsonCoding<QList<TaskItem>>::decode(parseJson(text), CodingContext {});
        } catch (const DecodingError &error) {
            treeError = error.description();
        }
        std::optional<QList<TaskItem>> decoded;
        QString decoderError;
        try {
            decoded = JSONDecoder().decode<QList<TaskItem>>(text);
        } catch (const DecodingError &error) {
            decoderError = error.description();
        }
        QCOMPARE(decoderError, treeError);
        QCOMPARE(decoded.has_value(), fromTree.has_value());
        if (!decoded)
            return;
        QCOMPARE(*decoded, *fromTree);
        for (qsizetype i = 0; i < decoded->size(); ++i) {
            const TaskItem &mine = decoded->at(i);
            const TaskItem &tree = fromTree->at(i);
            QCOMPARE(mine.unknownMembers, tree.unknownMembers);
            QCOMPARE(mine.properties.keys(), tree.properties.keys());
            QCOMPARE(mine.tags.values(), tree.tags.values());
            // Payloads to the bit: equality alone takes 0 for -0 and canonically equal texts.
            for (qsizetype k = 0; k < mine.properties.size(); ++k) {
                QCOMPARE(mine.properties.entries()[k].value.payload().index(),
                    tree.properties.entries()[k].value.payload().index());
                QCOMPARE(JSONEncoder().encode(mine.properties.entries()[k].value),
                    JSONEncoder().encode(tree.properties.entries()[k].value));
            }
        }
        // What was read is written back with nothing left out.
        QCOMPARE(JSONDecoder().decode<QList<TaskItem>>(JSONEncoder().encode(*decoded)), *decoded);
    }

    // Members this version does not know go back into the file after the known ones, in both
    // ways of writing, and read back as they were.
    void unknownMembersAreWrittenBack()
    {
        const QByteArray text = minimalTask
            + json(",'properties':{'When':{'date':{'_0':5,'x':1}},'Note':{'text':{'_0':'n'},"
                   "'y':[1]},'Plain':{'text':{'_0':'p'}}},'position':1,'createdAt':1,"
                   "'updatedAt':2,'later':{'x':[1,'two']},'flag':false}");
        const TaskItem task = JSONDecoder().decode<TaskItem>(text);
        // Property values with members of their own are written back as they were stored.
        QVERIFY(JSONEncoder().encode(task).contains(
            json("'properties':{'When':{'date':{'_0':5,'x':1}},'Note':{'text':{'_0':'n'},"
                 "'y':[1]},'Plain':{'text':{'_0':'p'}}}")));
        TaskItem changed = task;
        changed.properties.insert("Note", PropertyValue::text("other"));
        QVERIFY(JSONEncoder().encode(changed).contains(json("'Note':{'text':{'_0':'other'}}")));
        QCOMPARE(task.unknownMembers, json("'later':{'x':[1,'two']},'flag':false"));
        const QByteArray written = JSONEncoder().encode(task);
        QVERIFY(written.endsWith(json(",'later':{'x':[1,'two']},'flag':false}")));
        QCOMPARE(serializeJson(JsonCoding<TaskItem>::encode(task, CodingContext {}),
                     OutputFormatting::compact),
            written);
        JSONEncoder archive;
        archive.dateEncodingStrategy = DateEncodingStrategy::iso8601;
        archive.outputFormatting = OutputFormatting::prettyPrintedSortedKeys;
        JSONDecoder archiveDecoder;
        archiveDecoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
        const TaskItem fromArchive = archiveDecoder.decode<TaskItem>(archive.encode(task));
        QCOMPARE(fromArchive, task);
        QCOMPARE(fromArchive.unknownMembers, json("'flag':false,'later':{'x':[1,'two']}"));
        QCOMPARE(JSONDecoder().decode<TaskItem>(written).unknownMembers, task.unknownMembers);
    }
};

TOVRELA_TEST_MAIN(tst_TaskItem)
#include "tst_TaskItem.moc"
