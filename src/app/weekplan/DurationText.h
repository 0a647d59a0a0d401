#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The texts of a duration input: minutes shown in hours, and typed text read back.
namespace DurationText {

enum class UnitStyle { compact, full };

// Whole hours as "2h" / "2 小时", others with one decimal: "1.5h" / "1.5 小时".
QString display(std::int64_t minutes, UnitStyle style);
// The bare hours shown while editing: "2" or "1.5".
QString decimalHours(std::int64_t minutes);
// Spaces and tabs trimmed, case ignored: "1.5h" hours, "90m" minutes, a bare number hours;
// numbers as the C locale reads them (sign, exponent, hexadecimal), whole text only. Not a
// finite number, or minutes beyond 64 bits: none.
std::optional<std::int64_t> parse(const QString& text);

} // namespace DurationText
