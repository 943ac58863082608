#pragma once

#include "Models/JSONCodingDeclarations.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <initializer_list>

// The tag ids of one task: a set with QSet's interface, held as a short array. A task carries a
// handful of tags, and a hash table for so few costs a whole kilobyte per task; a scan of a few
// ids is as quick as a lookup. Ids keep the order they were added (the file's order), so a task
// is written back as it was read. Equality is that of sets.
class TaskItemTags
{
public:
    using value_type = QUuid;
    using const_iterator = QList<QUuid>::const_iterator;
    using iterator = const_iterator;

    TaskItemTags() = default;
    TaskItemTags(std::initializer_list<QUuid> ids);
    TaskItemTags(const QSet<QUuid> &ids); // NOLINT: a set is what callers hand over
    template<typename InputIterator>
    TaskItemTags(InputIterator first, InputIterator last)
    {
        for (; first != last; ++first)
            insert(*first);
    }

    const_iterator insert(const QUuid &id);
    bool remove(const QUuid &id);
    bool contains(const QUuid &id) const { return m_ids.contains(id); }
    void clear() { m_ids.clear(); }
    void reserve(qsizetype size) { m_ids.reserve(size); }

    qsizetype size() const { return m_ids.size(); }
    qsizetype count() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    bool empty() const { return m_ids.isEmpty(); }

    const_iterator begin() const { return m_ids.cbegin(); }
    const_iterator end() const { return m_ids.cend(); }
    const_iterator cbegin() const { return m_ids.cbegin(); }
    const_iterator cend() const { return m_ids.cend(); }
    const_iterator constBegin() const { return m_ids.cbegin(); }
    const_iterator constEnd() const { return m_ids.cend(); }

    // In the order they were added.
    const QList<QUuid> &values() const { return m_ids; }
    QSet<QUuid> toSet() const { return QSet<QUuid>(m_ids.cbegin(), m_ids.cend()); }

    // Set equality: the same ids, in any order.
    bool operator==(const TaskItemTags &other) const;

    void squeeze() { m_ids.squeeze(); }

private:
    QList<QUuid> m_ids;
};

size_t qHash(const TaskItemTags &tags, size_t seed = 0);

template<>
struct JsonCoding<TaskItemTags>
{
    static boost::json::value encode(const TaskItemTags &tags, const CodingContext &context);
    static TaskItemTags decode(const boost::json::value &value, const CodingContext &context);
    static void write(JsonTextWriter &writer, const TaskItemTags &tags, const CodingContext &context);
};
