#pragma once

#include "core/Json.h"
#include "core/StoredTimestamp.h"
#include "persistence/PersistenceError.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Identifier, enum and timestamp columns read straight from SQLite's UTF-8 bytes
// (SQLiteRow::utf8), without a QString for each: loads of thousands of rows read them all.
namespace StoredColumnText {

namespace detail {

// The value of each byte as a hex digit of either case, or -1.
inline constexpr std::array<std::int8_t, 256> hexDigits = [] {
    std::array<std::int8_t, 256> table {};
    table.fill(-1);
    for (int c = 0; c < 10; ++c)
        table['0' + c] = static_cast<std::int8_t>(c);
    for (int c = 0; c < 6; ++c) {
        table['a' + c] = static_cast<std::int8_t>(10 + c);
        table['A' + c] = static_cast<std::int8_t>(10 + c);
    }
    return table;
}();

} // namespace detail

// As Json::parseUuidText: 36 characters, hex digits of either case in groups of 8-4-4-4-12
// joined by '-' (a non-ASCII byte never makes a hex digit).
inline std::optional<QUuid> uuid(const std::optional<QByteArrayView>& text)
{
    if (!text || text->size() != 36)
        return std::nullopt;
    const auto* digits = reinterpret_cast<const unsigned char*>(text->data());
    if (digits[8] != '-' || digits[13] != '-' || digits[18] != '-' || digits[23] != '-')
        return std::nullopt;
    // Where each of the 16 bytes' two digits start.
    static constexpr int starts[16] = { 0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34 };
    char bytes[16];
    int invalid = 0;
    for (int k = 0; k < 16; ++k) {
        const int high = detail::hexDigits[digits[starts[k]]];
        const int low = detail::hexDigits[digits[starts[k] + 1]];
        invalid |= high | low;
        bytes[k] = static_cast<char>(high << 4 | low);
    }
    if (invalid < 0)
        return std::nullopt;
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof bytes));
}

// The enum value whose JSON name the text is exactly; none for NULL or another text.
template <typename Enum>
std::optional<Enum> enumValue(const std::optional<QByteArrayView>& text)
{
    if (!text)
        return std::nullopt;
    const std::string_view bytes(text->data(), static_cast<size_t>(text->size()));
    for (const auto& [value, name] : Json::EnumNames<Enum>::entries) {
        if (bytes == name)
            return value;
    }
    return std::nullopt;
}

// A stored timestamp; a text of another form throws as the repository's date reader does.
inline QDateTime date(QByteArrayView text)
{
    if (auto moment = StoredTimestamp::parse(QLatin1StringView(text.data(), text.size())))
        return *moment;
    throw PersistenceError::invalidDate(QString::fromUtf8(text));
}

} // namespace StoredColumnText
