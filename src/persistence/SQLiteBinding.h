#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <optional>
#include <variant>

// One positional statement parameter: text, 64-bit integer, double or NULL. Booleans
// travel as 0 or 1, timestamps and identifiers as text.
class SQLiteBinding {
public:
    using Value = std::variant<std::monostate, QString, std::int64_t, double>;

    SQLiteBinding() = default; // NULL
    SQLiteBinding(std::nullptr_t) { }
    SQLiteBinding(const QString& text) : m_value(text) { }
    SQLiteBinding(QString&& text) : m_value(std::move(text)) { }
    SQLiteBinding(const char* text) : m_value(QString::fromUtf8(text)) { }
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    SQLiteBinding(T value) : m_value(static_cast<std::int64_t>(value))
    {
    }
    SQLiteBinding(bool value) : m_value(std::int64_t(value ? 1 : 0)) { }
    SQLiteBinding(double value) : m_value(value) { }
    // Absent values bind as NULL.
    template <typename T>
    SQLiteBinding(const std::optional<T>& value)
    {
        if (value)
            *this = SQLiteBinding(*value);
    }

    static SQLiteBinding null() { return {}; }

    const Value& value() const { return m_value; }
    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }

    friend bool operator==(const SQLiteBinding&, const SQLiteBinding&) = default;

private:
    Value m_value;
};
