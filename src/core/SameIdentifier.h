#pragma once

#include <QUuid>

#include <cstring>
#include <optional>
#include <type_traits>

// Identifiers equal field by field are equal byte by byte (the fields leave no gaps): one
// comparison of 16 bytes where the memos of the minute's refresh compare thousands of them.
static_assert(sizeof(QUuid) == 16 && std::is_trivially_copyable_v<QUuid>);

inline bool sameIdentifier(const QUuid& a, const QUuid& b)
{
    return std::memcmp(&a, &b, sizeof(QUuid)) == 0;
}

inline bool sameIdentifier(const std::optional<QUuid>& a, const std::optional<QUuid>& b)
{
    return a.has_value() == b.has_value() && (!a || sameIdentifier(*a, *b));
}
