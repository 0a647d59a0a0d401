#pragma once

#include <QByteArray>
#include <QHash>

#include <cstddef>
#include <utility>

// Values decoded from stored bytes, kept by those bytes: most rows keep theirs from load to
// load, and a decode is a function of the bytes alone. A decode that throws keeps nothing.
template <typename T>
class DecodedByBytes {
public:
    template <typename Decode>
    T get(const QByteArray& bytes, Decode&& decode)
    {
        if (const auto found = m_values.constFind(bytes); found != m_values.constEnd())
            return *found;
        T decoded = decode(bytes);
        // Old days' rows are not read again: forget all at once rather than track use.
        if (static_cast<std::size_t>(m_values.size()) >= capacity)
            m_values.clear();
        m_values.insert(bytes, decoded);
        return decoded;
    }

    // Keeps `value` for `bytes` without decoding: for a value known to be what the decode
    // gives for them (what a write just encoded into them).
    void keep(const QByteArray& bytes, T value)
    {
        if (static_cast<std::size_t>(m_values.size()) >= capacity)
            m_values.clear();
        m_values.insert(bytes, std::move(value));
    }

private:
    static constexpr std::size_t capacity = 4096;
    QHash<QByteArray, T> m_values;
};
