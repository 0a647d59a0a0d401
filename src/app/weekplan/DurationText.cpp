#include "app/weekplan/DurationText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace DurationText {

namespace {

// The process runs in the user's locale; numbers are read in the C one whatever it is.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

QString oneDecimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

std::optional<double> number(const QByteArray& text)
{
    if (text.isEmpty() || text.front() == ' ' || text.front() == '\t' || text.front() == '\n'
        || text.front() == '\r' || text.front() == '\v' || text.front() == '\f')
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale());
    if (end != text.constData() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> rounded(double minutes)
{
    const double value = std::round(minutes); // halves away from zero
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

} // namespace

QString display(std::int64_t minutes, UnitStyle style)
{
    const QString unit = style == UnitStyle::compact ? QStringLiteral("h") : QStringLiteral(" 小时");
    return decimalHours(minutes) + unit;
}

QString decimalHours(std::int64_t minutes)
{
    if (minutes % 60 == 0)
        return QString::number(minutes / 60);
    return oneDecimal(double(minutes) / 60.0);
}

std::optional<std::int64_t> parse(const QString& typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(typed[start]))
        ++start;
    while (end > start && blank(typed[end - 1]))
        --end;
    const QString text = typed.mid(start, end - start).toLower();
    if (text.isEmpty())
        return std::nullopt;
    // Only ASCII can be a number; anything else makes the text unreadable.
    for (const QChar c : text) {
        if (c.unicode() > 0x7F || c.unicode() == 0)
            return std::nullopt;
    }
    double factor = 60;
    QString digits = text;
    if (text.endsWith(QLatin1Char('h'))) {
        digits.chop(1);
    } else if (text.endsWith(QLatin1Char('m'))) {
        digits.chop(1);
        factor = 1;
    }
    const auto value = number(digits.toLatin1());
    if (!value)
        return std::nullopt;
    return rounded(*value * factor);
}

} // namespace DurationText
