#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Models/PropertyValue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// A task's property values by definition name: a map with QHash's interface, held as a short
// array of entries. A task has a handful of properties, so a scan is as quick as a hash lookup,
// and the array costs a fraction of a hash table's memory. Entries keep the order they were
// added (the file's order), so a task is written back with its keys as they were read.
// Equality is that of maps: the same keys with equal values, in any order.
//
// A value stored with members its one-key form does not have (a newer version's, another
// program's) reads as its case and payload; the text it was stored as is kept beside it and
// written back for as long as the value stays the one read.
class PropertyValueMap
{
public:
    struct Entry
    {
        QString key;
        PropertyValue value;
    };

    template<bool Const>
    class Iterator
    {
    public:
        using EntryPointer = std::conditional_t<Const, const Entry *, Entry *>;
        using Value = std::conditional_t<Const, const PropertyValue, PropertyValue>;
        using iterator_category = std::bidirectional_iterator_tag;
        using difference_type = qsizetype;
        using value_type = PropertyValue;
        using pointer = Value *;
        using reference = Value &;

        Iterator() = default;
        explicit Iterator(EntryPointer entry) : m_entry(entry) { }
        // A mutable iterator converts to a const one, as QHash's do.
        operator Iterator<true>() const { return Iterator<true>(m_entry); } // NOLINT

        const QString &key() const { return m_entry->key; }
        Value &value() const { return m_entry->value; }
        Value &operator*() const { return m_entry->value; }
        Value *operator->() const { return &m_entry->value; }
        Iterator &operator++()
        {
            ++m_entry;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator was = *this;
            ++m_entry;
            return was;
        }
        Iterator &operator--()
        {
            --m_entry;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator was = *this;
            --m_entry;
            return was;
        }
        template<bool OtherConst>
        bool operator==(const Iterator<OtherConst> &other) const
        {
            return m_entry == other.m_entry;
        }

    private:
        template<bool>
        friend class Iterator;
        EntryPointer m_entry = nullptr;
    };
    using const_iterator = Iterator<true>;
    using iterator = Iterator<false>;
    using key_type = QString;
    using mapped_type = PropertyValue;

    PropertyValueMap() = default;
    PropertyValueMap(std::initializer_list<std::pair<QString, PropertyValue>> entries);
    PropertyValueMap(const QHash<QString, PropertyValue> &values); // NOLINT: callers' maps

    // Replaces the value under key, or adds the entry at the end.
    iterator insert(const QString &key, const PropertyValue &value);
    // Adds an entry whose key the caller knows is not in the map yet (a reader that has checked).
    void appendNew(QString key, PropertyValue value)
    {
        m_entries.push_back({std::move(key), std::move(value)});
    }
    qsizetype remove(const QString &key);
    PropertyValue take(const QString &key);
    void clear()
    {
        m_entries.clear();
        m_storedForms.clear();
    }
    void reserve(qsizetype size) { m_entries.reserve(size); }
    void squeeze() { m_entries.squeeze(); }

    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    PropertyValue value(const QString &key) const;
    PropertyValue value(const QString &key, const PropertyValue &fallback) const;
    // The value under key, or nullptr.
    const PropertyValue *ifValue(const QString &key) const;
    // The value under key, added as an empty text when missing.
    PropertyValue &operator[](const QString &key);
    QStringList keys() const;
    QList<PropertyValue> values() const;

    qsizetype size() const { return m_entries.size(); }
    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool empty() const { return m_entries.isEmpty(); }

    const_iterator constFind(const QString &key) const;
    const_iterator find(const QString &key) const { return constFind(key); }
    iterator find(const QString &key);
    const_iterator cbegin() const { return const_iterator(m_entries.constData()); }
    const_iterator cend() const { return const_iterator(m_entries.constData() + size()); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    iterator begin() { return iterator(m_entries.data()); }
    iterator end() { return iterator(m_entries.data() + size()); }

    // The entries in the order they were added.
    const QList<Entry> &entries() const { return m_entries; }
    QHash<QString, PropertyValue> toHash() const;

    bool operator==(const PropertyValueMap &other) const;

private:
    friend struct JsonCoding<PropertyValueMap>;
    qsizetype indexOf(const QString &key) const;
    // The stored text of the value under key, when it was read with further members, is
    // still the value read, and is written with the dates in the form it was read with; else
    // nullptr.
    const QByteArray *storedForm(
        const QString &key, const PropertyValue &value, const CodingContext &context) const;

    struct StoredForm
    {
        QString key;
        PropertyValue value;
        QByteArray json;
        int dateStrategy = 0;
    };

    QList<Entry> m_entries;
    QList<StoredForm> m_storedForms; // empty but for values read with further members
};

size_t qHash(const PropertyValueMap &values, size_t seed = 0);

template<>
struct JsonCoding<PropertyValueMap>
{
    static boost::json::value encode(const PropertyValueMap &values, const CodingContext &context);
    static PropertyValueMap decode(const boost::json::value &value, const CodingContext &context);
    static void write(
        JsonTextWriter &writer, const PropertyValueMap &values, const CodingContext &context);
};
