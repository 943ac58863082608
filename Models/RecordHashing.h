#pragma once

// Hash pieces the value records share: Qt has no qHash for std::optional or for whole maps.

#include <QHash>
#include <QHashFunctions>

#include <optional>

namespace RecordHashing {

// Presence counts, so an absent value never hashes like a present default one.
template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    if (!value)
        return qHash(false, seed);
    return qHashMulti(seed, true, *value);
}

// Maps compare without regard to order, so their hash must not depend on it either.
template<typename K, typename V>
size_t hashMap(const QHash<K, V> &map, size_t seed)
{
    size_t combined = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        combined += qHashMulti(0, it.key(), it.value());
    return qHashMulti(seed, map.size(), combined);
}

// Minus zero equals zero, so both must hash alike.
inline size_t hashDouble(double value, size_t seed)
{
    return qHash(value == 0.0 ? 0.0 : value, seed);
}

} // namespace RecordHashing
