/*
 * Checks the task list model from creation to storage: the definitions a new list starts with,
 * which JSON is accepted or refused, what is written back, how parent links are followed and how a
 * definition is removed. Tests that need a live list build it with newList, while the decoding
 * tests extend minimalList, a JSON object left open at its end. The clock is stopped before each
 * test and released after it, so timestamps can be compared exactly and move only when a test
 * advances them.
 */
#include "Models/JSONCoding.h"
#include "Models/TaskList.h"
#include "Utilities/Clock.h"
#include "tests/support/TestEnvironment.h"

namespace {

// JSON written with single quotes, for readable tables.
QByteArray json(const char *text)
{
    // Replaces every single quote, so an apostrophe inside a text value would break the JSON.
    return QByteArray(text).replace('\'', '"');
}

// Has no closing brace: a test appends "}" for the bare list or ",'key':value}" to add members.
// Used without either, it does not parse.
const QByteArray minimalList
    = json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'A','color':'#78B9E6',"
           "'propertyDefinitions':[],'tagDefinitions':[],'createdAt':1,'updatedAt':2");

// The fixed sort order 3 and icon are compared again in newListHasTheSystemSchema, so change them
// together. Every call draws a new id, even for equal arguments.
TaskList newList(
    const QString &name = QStringLiteral("A"), std::optional<QUuid> parent = std::nullopt)
{
    return TaskList::create(name, std::nullopt, QStringLiteral("checklist"),
        QStringLiteral("#78B9E6"), 3, parent, std::nullopt, false);
}

// Keeps the order of the lists, so comparing names also checks the order in which ancestors are
// returned.
QStringList names(const QList<TaskList> &lists)
{
    QStringList result;
    for (const TaskList &list : lists)
        result.push_back(list.name);
    return result;
}

} // namespace

class tst_TaskList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The half second is exact in
    // binary, so it adds no rounding to comparisons.
    void init() { Clock::setManual(Date::fromTimeIntervalSinceReferenceDate(700000000.5)); }
    // Runs after a failed test too, so a stopped clock does not leak into the next one.
    void cleanup() { Clock::reset(); }

    // The other tests pick definitions by index, so the order checked here matters to them: 0 is
    // Status, 1 Priority, 2 Due Date and 3 Estimated Time.
    void newListHasTheSystemSchema()
    {
        const TaskList list = newList();
        QVERIFY(!list.id.isNull());
        QCOMPARE(list.name, QStringLiteral("A"));
        QCOMPARE(list.icon, QStringLiteral("checklist"));
        QCOMPARE(list.sortOrder, qint64(3));
        QCOMPARE(list.propertyDefinitions.size(), 4);
        QStringList definitionNames;
        for (const PropertyDefinition &definition : list.propertyDefinitions) {
            definitionNames.push_back(definition.name);
            QVERIFY(definition.isSystem);
            QVERIFY(!definition.isRequired);
            QCOMPARE(definition.defaultValue, std::nullopt);
        }
        QCOMPARE(
            definitionNames, (QStringList {"Status", "Priority", "Due Date", "Estimated Time"}));
        QCOMPARE(list.propertyDefinitions[0].type, PropertyType::select);
        QCOMPARE(list.propertyDefinitions[2].type, PropertyType::date);
        QCOMPARE(list.propertyDefinitions[3].type, PropertyType::number);
        QCOMPARE(list.propertyDefinitions[3].width, 120.0);
        QCOMPARE(list.propertyDefinitions[0].width, 150.0);
        QCOMPARE(list.propertyDefinitions[2].options, std::nullopt);
        QVERIFY(list.tagDefinitions.isEmpty());
        QCOMPARE(list.viewConfiguration, (ViewConfiguration {ViewType::table, {}, {}, 44}));
        QCOMPARE(list.sortConfiguration, std::nullopt);
        QCOMPARE(list.filterConfiguration, std::nullopt);
        QCOMPARE(list.expandNestedMode, ExpandNestedMode::columns);
        QVERIFY(list.expandedPath.isEmpty());
        QVERIFY(list.createdAt <= list.updatedAt);
        // Holds exactly because init stopped the clock before the list was created.
        QCOMPARE(list.createdAt, Clock::now());
    }

    void statusAndPriorityOptions()
    {
        const TaskList list = newList();
        // Refers into the list, which therefore has to stay alive and unchanged while status is in
        // use. Dereferencing relies on the Status definition having options.
        const PropertyOptions &status = *list.propertyDefinitions[0].options;
        QStringList statusValues;
        for (const SelectOption &option : *status.selectOptions) {
            statusValues.push_back(option.value);
            QCOMPARE(option.color, std::nullopt);
        }
        QCOMPARE(statusValues,
            (QStringList {"Pending", "In Progress", "Completed", "Cancelled", "Blocked"}));
        QCOMPARE(status.numberFormat, std::nullopt);
        QCOMPARE(status.dateFormat, std::nullopt);
        QCOMPARE(status.relationListId, std::nullopt);

        QStringList priorities;
        // Joins value and colour so that one comparison covers both. A missing colour would give
        // "Low=" and fail.
        for (const SelectOption &option : *list.propertyDefinitions[1].options->selectOptions)
            priorities.push_back(option.value + u'=' + option.color.value_or(QString()));
        QCOMPARE(priorities,
            (QStringList {"Low=#8CD97B", "Medium=#F9A825", "High=#C7513A", "Urgent=#E88B2E"}));
    }

    // Two lists made from the same arguments must share no definition or option id, yet agree in
    // everything else about their definitions.
    void everyListDrawsNewIdentifiers()
    {
        const TaskList first = newList();
        const TaskList second = newList();
        QSet<QUuid> ids;
        for (const TaskList &list : {first, second}) {
            for (const PropertyDefinition &definition : list.propertyDefinitions) {
                ids.insert(definition.id);
                if (definition.options && definition.options->selectOptions)
                    for (const SelectOption &option : *definition.options->selectOptions)
                        ids.insert(option.id);
            }
        }
        // A set drops duplicates, so one repeated id would lower the count. Each list gives 4
        // definitions, 5 status options and 4 priority options, which makes 13, and 26 for both.
        QCOMPARE(ids.size(), 2 * (4 + 5 + 4));
        for (qsizetype i = 0; i < 4; ++i) {
            PropertyDefinition a = first.propertyDefinitions[i];
            PropertyDefinition b = second.propertyDefinitions[i];
            // Blanks the ids on copies, leaving the remaining fields for the comparison below.
            a.id = b.id = QUuid();
            if (a.options && a.options->selectOptions) {
                // The bound comes from a alone, so b needs at least as many options at the same
                // index.
                for (qsizetype o = 0; o < a.options->selectOptions->size(); ++o)
                    (*a.options->selectOptions)[o].id = (*b.options->selectOptions)[o].id = QUuid();
            }
            QCOMPARE(a, b);
        }
    }

    // A decoded list is not filled in as a created one is: absent definitions, icon and view stay
    // empty instead of taking the values that create gives.
    void minimalListDecodesWithoutDefaults()
    {
        const TaskList list = JSONDecoder().decode<TaskList>(minimalList + "}");
        QCOMPARE(list.description, std::nullopt);
        QCOMPARE(list.icon, std::nullopt);
        QCOMPARE(list.viewConfiguration, std::nullopt);
        QCOMPARE(list.sortConfiguration, std::nullopt);
        QCOMPARE(list.filterConfiguration, std::nullopt);
        QCOMPARE(list.sortOrder, qint64(0));
        QCOMPARE(list.parentListId, std::nullopt);
        QCOMPARE(list.parentContainerTaskId, std::nullopt);
        QCOMPARE(list.wasNameCustomized, false);
        QCOMPARE(list.expandNestedMode, ExpandNestedMode::columns);
        QVERIFY(list.expandedPath.isEmpty());
        QVERIFY(list.propertyDefinitions.isEmpty());
        // An explicit null counts as an absent key here and gives 0, whereas text or a fraction is
        // refused in malformedListsFail.
        QCOMPARE(JSONDecoder().decode<TaskList>(minimalList + json(",'sortOrder':null}")).sortOrder,
            qint64(0));
        // The stored spelling is capitalised, unlike the enumerator. The lower-case form is one of
        // the malformed rows.
        QCOMPARE(JSONDecoder()
                     .decode<TaskList>(minimalList + json(",'expandNestedMode':'Outline'}"))
                     .expandNestedMode,
            ExpandNestedMode::outline);
    }

    // Each row departs from a valid list in one place. An optional key may be absent, but once
    // present with a wrong value it fails the whole list and does not fall back to a default.
    void malformedListsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("lower-case mode") << minimalList + json(",'expandNestedMode':'columns'}");
        QTest::newRow("sort order text") << minimalList + json(",'sortOrder':'1'}");
        QTest::newRow("sort order fraction") << minimalList + json(",'sortOrder':1.5}");
        // Far beyond the range of qint64, which ends near 9.2e18, so it must be refused and not
        // clamped.
        QTest::newRow("huge sort order") << minimalList + json(",'sortOrder':1e40}");
        QTest::newRow("bad parent") << minimalList + json(",'parentListId':'E621E1F8'}");
        QTest::newRow("bad path") << minimalList + json(",'expandedPath':['x']}");
        QTest::newRow("path object") << minimalList + json(",'expandedPath':{}}");
        QTest::newRow("bad view") << minimalList + json(",'viewConfiguration':{}}");
        // The number 0 is not accepted as false.
        QTest::newRow("customised number") << minimalList + json(",'wasNameCustomized':0}");
        // Spelled out in full because minimalList already contains a tagDefinitions member.
        QTest::newRow("bad tag") << json(
            "{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'A',"
            "'color':'#78B9E6','propertyDefinitions':[],"
            "'tagDefinitions':[{'name':'x'}],'createdAt':1,'updatedAt':2}");
        QTest::newRow("missing definitions")
            << json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'A','color':'#78B9E6',"
                    "'tagDefinitions':[],'createdAt':1,'updatedAt':2}");
        QTest::newRow("null colour")
            << json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'A','color':null,"
                    "'propertyDefinitions':[],'tagDefinitions':[],'createdAt':1,'updatedAt':2}");
        QTest::newRow("missing updatedAt")
            << json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'A','color':'#78B9E6',"
                    "'propertyDefinitions':[],'tagDefinitions':[],'createdAt':1}");
        // Keys are case-sensitive: "ID" does not supply the required "id".
        QTest::newRow("wrong-case key")
            << json("{'ID':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'A','color':'#78B9E6',"
                    "'propertyDefinitions':[],'tagDefinitions':[],'createdAt':1,'updatedAt':2}");
    }

    void malformedListsFail()
    {
        // This local variable hides the json() helper for the rest of the function.
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<TaskList>(json));
        // Puts the bad list after a good one. The array must fail as a whole and not return the
        // elements that did decode.
        QVERIFY_THROWS_EXCEPTION(DecodingError,
            JSONDecoder().decode<QList<TaskList>>("[" + minimalList + "}," + json + "]"));
    }

    // Empty optionals are left out of the object, while false, zero-like and empty values such as
    // wasNameCustomized and expandedPath are still written.
    void bareListOmitsOptionalKeys()
    {
        TaskList list = newList();
        // create fills in these two optionals, so they are cleared to reach the smallest output.
        list.icon.reset();
        list.viewConfiguration.reset();
        const boost::json::value value = parseJson(JSONEncoder().encode(list));
        QStringList keys;
        // Boost.JSON iterates an object in the order of its text, so the comparison also fixes the
        // order of the keys. The size is passed because a key is a string view.
        for (const auto &entry : value.as_object())
            keys.push_back(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
        QCOMPARE(keys,
            QString("id name color propertyDefinitions tagDefinitions sortOrder createdAt "
                    "updatedAt wasNameCustomized expandNestedMode expandedPath")
                .split(u' '));
        QCOMPARE(JSONDecoder().decode<TaskList>(JSONEncoder().encode(list)), list);
    }

    // Members this version does not know go back into the file after the known ones; they are
    // no part of the list's value.
    void unknownMembersAreWrittenBack()
    {
        const TaskList list = JSONDecoder().decode<TaskList>(
            minimalList + json(",'boardLayout':{'lanes':[1,'two',null]},'pinned':true}"));
        // Holds the members as JSON text without the outer braces or a leading comma. The encoder
        // has to add the comma when it appends them.
        QCOMPARE(list.unknownMembers, json("'boardLayout':{'lanes':[1,'two',null]},'pinned':true"));
        const QByteArray written = JSONEncoder().encode(list);
        QVERIFY(written.endsWith(json(",'boardLayout':{'lanes':[1,'two',null]},'pinned':true}")));
        TaskList renamed = JSONDecoder().decode<TaskList>(written);
        QCOMPARE(renamed.unknownMembers, list.unknownMembers);
        // Editing a known field must not lose the unknown members on the next save.
        renamed.name = QStringLiteral("B");
        QCOMPARE(JSONDecoder().decode<TaskList>(JSONEncoder().encode(renamed)).unknownMembers,
            list.unknownMembers);
        TaskList plain = list;
        plain.unknownMembers.clear();
        QCOMPARE(plain, list);
        // Values that compare equal must hash alike, so the hash has to ignore the unknown members
        // as well.
        QCOMPARE(qHash(plain), qHash(list));
    }

    // Gives the optional parts a value, including a negative sort order and both parent ids, so
    // that a field lost in either direction shows up as an inequality.
    void fullListRoundTrips()
    {
        TaskList list = TaskList::create(QStringLiteral("Work"), QStringLiteral("Things"),
            QStringLiteral("briefcase"), QStringLiteral("#5FBF4E"), -2, QUuid::createUuid(),
            QUuid::createUuid(), true);
        list.tagDefinitions.push_back({QUuid::createUuid(), QStringLiteral("Urgent"),
            QStringLiteral("#C7513A"), std::nullopt});
        list.sortConfiguration = SortConfiguration {list.propertyDefinitions[2].id, false};
        list.filterConfiguration = FilterConfiguration {
            {{QUuid::createUuid(), list.propertyDefinitions[0].id, FilterCondition::equals,
                PropertyValue::select(QStringLiteral("Pending"))}},
            true};
        // Needs the view configuration that create supplies; a list decoded from minimal JSON has
        // none to dereference.
        list.viewConfiguration->columnWidths.insert(list.propertyDefinitions[0].id, 90);
        list.expandNestedMode = ExpandNestedMode::outline;
        list.expandedPath = {QUuid::createUuid(), QUuid::createUuid()};
        const TaskList decoded = JSONDecoder().decode<TaskList>(JSONEncoder().encode(list));
        QCOMPARE(decoded, list);
        QCOMPARE(qHash(decoded), qHash(list));
        // Places a fully populated list beside a fresh one, so values from the first must not
        // carry over into the second.
        const QList<TaskList> file {list, newList()};
        QCOMPARE(JSONDecoder().decode<QList<TaskList>>(JSONEncoder().encode(file)), file);
    }

    // The nearest parent comes first and the list itself is left out. A parent id that matches no
    // given list ends the walk: without A, the ancestors of C are just B.
    void ancestors()
    {
        const TaskList a = newList(QStringLiteral("A"));
        const TaskList b = newList(QStringLiteral("B"), a.id);
        const TaskList c = newList(QStringLiteral("C"), b.id);
        QCOMPARE(names(c.ancestors({a, b, c})), (QStringList {"B", "A"}));
        QCOMPARE(names(a.ancestors({a, b, c})), QStringList());
        QCOMPARE(names(c.ancestors({b, c})), (QStringList {"B"}));
    }

    // The shape number selects the branch in loopingChainsEnd. The expected names leave out the
    // starting list and hold each ancestor once, so the walk has to stop at the first list it has
    // already met.
    void loopingChainsEnd_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("own parent") << 0 << QStringList();
        QTest::newRow("two-list loop") << 1 << QStringList {"B"};
        QTest::newRow("loop above") << 2 << QStringList {"B", "A"};
    }

    void loopingChainsEnd()
    {
        QFETCH(int, shape);
        QFETCH(QStringList, expected);
        TaskList a = newList(QStringLiteral("A"));
        TaskList b = newList(QStringLiteral("B"), a.id);
        TaskList c = newList(QStringLiteral("C"), b.id);
        QList<TaskList> lists;
        TaskList start;
        // Each branch sets the parent before filling lists and start, because those take copies
        // and would not see a later change.
        if (shape == 0) {
            a.parentListId = a.id;
            lists = {a};
            start = a;
        } else if (shape == 1) {
            // B was created with A as its parent, so this closes the loop. From A the walk adds B,
            // meets A again and stops.
            a.parentListId = b.id;
            lists = {a, b};
            start = a;
        } else {
            a.parentListId = b.id; // C -> B -> A -> B ...
            lists = {a, b, c};
            start = c;
        }
        QCOMPARE(names(start.ancestors(lists)), expected);
    }

    // System definitions stay and custom ones go by id, but updatedAt moves on in all three cases,
    // even when nothing is removed.
    void removePropertyDefinition()
    {
        TaskList list = newList();
        PropertyDefinition custom {QUuid::createUuid(), QStringLiteral("Notes"), PropertyType::text,
            std::nullopt, false, false, std::nullopt, 120};
        // Differs from custom in id and name, to show that removal takes the matching definition
        // and leaves its neighbour.
        PropertyDefinition other = custom;
        other.id = QUuid::createUuid();
        other.name = QStringLiteral("Owner");
        list.propertyDefinitions.push_back(custom);
        list.propertyDefinitions.push_back(other);

        // Without this step the new timestamp would equal the old one, and the check below could
        // not tell whether it was set.
        Clock::advance(10);
        // Status is a system definition, so the count stays at 4 + 2 = 6.
        list.removePropertyDefinition(list.propertyDefinitions[0].id);
        QCOMPARE(list.propertyDefinitions.size(), 6);
        QCOMPARE(list.updatedAt, Clock::now());

        Clock::advance(10);
        list.removePropertyDefinition(custom.id);
        QCOMPARE(list.propertyDefinitions.size(), 5);
        QCOMPARE(list.propertyDefinitions.last(), other);
        QCOMPARE(list.propertyDefinitions[3].name, QStringLiteral("Estimated Time"));
        QCOMPARE(list.updatedAt, Clock::now());

        Clock::advance(10);
        // A random id matches no definition, so the count stays at 5.
        list.removePropertyDefinition(QUuid::createUuid());
        QCOMPARE(list.propertyDefinitions.size(), 5);
        QCOMPARE(list.updatedAt, Clock::now());
    }

    void equalityCoversEveryField()
    {
        const TaskList list = newList();
        TaskList other = list;
        QCOMPARE(other, list);
        other.updatedAt = other.updatedAt.addingTimeInterval(1);
        QVERIFY(other != list);
        // Starts again from an equal copy, so that the path is the sole difference in the next
        // check.
        other = list;
        other.expandedPath.push_back(QUuid::createUuid());
        QVERIFY(other != list);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
TOVRELA_TEST_MAIN(tst_TaskList)
#include "tst_TaskList.moc"
