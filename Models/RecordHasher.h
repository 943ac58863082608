#pragma once

// Field-by-field hashing of the value records, in declaration order, consistent with their
// operator==. Optional fields hash their presence; maps and sets hash without depending on
// their (unspecified) iteration order.

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QSet>

#include <cstddef>
#include <optional>

class RecordHasher
{
public:
    explicit RecordHasher(size_t seed) : m_seed(seed) { }

    template<typename T>
    RecordHasher &add(const T &value)
    {
        combine(qHash(value, 0));
        return *this;
    }

    // 0 and -0 compare equal, so they must hash alike.
    RecordHasher &add(double value)
    {
        combine(qHash(value == 0.0 ? 0.0 : value, 0));
        return *this;
    }

    template<typename T>
    RecordHasher &add(const std::optional<T> &value)
    {
        combine(value.has_value() ? 1 : 0);
        if (value)
            add(*value);
        return *this;
    }

    template<typename T>
    RecordHasher &add(const QList<T> &values)
    {
        combine(size_t(values.size()));
        for (const T &value : values)
            add(value);
        return *this;
    }

    template<typename T>
    RecordHasher &add(const QSet<T> &values)
    {
        size_t sum = 0;
        for (const T &value : values)
            sum += qHash(value, 0);
        combine(sum);
        return *this;
    }

    template<typename K, typename V>
    RecordHasher &add(const QHash<K, V> &values)
    {
        size_t sum = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            RecordHasher entry(0);
            entry.add(it.key()).add(it.value());
            sum += entry.result();
        }
        combine(sum);
        return *this;
    }

    size_t result() const { return m_seed; }

private:
    void combine(size_t hash)
    {
        m_seed ^= hash + 0x9e3779b97f4a7c15ull + (m_seed << 6) + (m_seed >> 2);
    }

    size_t m_seed;
};
