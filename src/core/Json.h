#pragma once

// Strict JSON forms of records.
//
// Conventions every record follows:
// - keys are the field names;
// - an optional field is written only when present and reads as absent when its key is
//   missing or null;
// - every other key is required: a missing key, a wrong type or an unknown enumeration
//   value throws DecodingError naming the key's path, and fails the whole record;
// - dates are ISO-8601 text in UTC without fractional seconds ("2025-03-01T08:15:30Z");
// - UUIDs are upper-case 36-character text;
// - an enumeration case with a payload is one key (the case name) holding an object of
//   its payload values keyed by their labels or "_0", "_1".
//
// A record opts in by giving itself
//     QJsonObject toJson() const;
//     static T fromJson(const Json::Reader& reader);
// and an enumeration by specialising Json::EnumNames (see JSON_ENUM below).

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Json {

enum class DecodingErrorKind { keyNotFound, typeMismatch, unknownValue, dataCorrupted };

class DecodingError : public std::runtime_error {
public:
    DecodingError(DecodingErrorKind kind, QString codingPath, QString detail);

    DecodingErrorKind kind() const { return m_kind; }
    // Dotted path of the offending key, e.g. "evidence[2].kind"; empty for the root.
    const QString& codingPath() const { return m_codingPath; }
    const QString& detail() const { return m_detail; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    DecodingErrorKind m_kind;
    QString m_codingPath;
    QString m_detail;
};

// Stored names of an enumeration: specialise with
//   template <> struct EnumNames<MyEnum> { static constexpr std::array entries{
//       std::pair{MyEnum::a, "a"}, ... }; };
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::entries; };

template <NamedEnum E>
QString enumName(E value)
{
    for (const auto& [v, name] : EnumNames<E>::entries) {
        if (v == value)
            return QString::fromUtf8(name);
    }
    return {};
}

template <NamedEnum E>
std::optional<E> enumFromName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    const std::string_view text(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (const auto& [v, n] : EnumNames<E>::entries) {
        if (text == n)
            return v;
    }
    return std::nullopt;
}

template <NamedEnum E>
constexpr auto allCases()
{
    std::array<E, EnumNames<E>::entries.size()> result {};
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = EnumNames<E>::entries[i].first;
    return result;
}

class Reader;

template <typename T>
concept Record = requires(const T& value, const Reader& reader) {
    { value.toJson() } -> std::convertible_to<QJsonObject>;
    { T::fromJson(reader) } -> std::same_as<T>;
};

// Text forms shared with storage.
QString dateText(const QDateTime& moment); // whole seconds, UTC, "Z"
std::optional<QDateTime> parseDateText(const QString& text); // strict: no fraction, "Z" only
QString uuidText(const QUuid& id); // upper case, no braces
std::optional<QUuid> parseUuidText(const QString& text);

QString joinPath(const QString& base, const QString& key);
QString indexPath(const QString& base, qsizetype index);
QString typeName(const QJsonValue& value);

template <typename T>
struct Codec;

template <typename T>
QJsonValue encode(const T& value)
{
    return Codec<T>::encode(value);
}

template <typename T>
T decode(const QJsonValue& value, const QString& path = {})
{
    return Codec<T>::decode(value, path);
}

[[noreturn]] void throwTypeMismatch(const QString& path, const char* expected, const QJsonValue& found);

// Reads one JSON object; every failure names the key's full path.
class Reader {
public:
    explicit Reader(const QJsonValue& value, QString path = {});

    const QJsonObject& object() const { return m_object; }
    const QString& path() const { return m_path; }
    QString pathOf(const QString& key) const { return joinPath(m_path, key); }

    // Present and not null.
    bool has(const QString& key) const;

    template <typename T>
    T required(const QString& key) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd() || it->isUndefined() || it->isNull())
            throw DecodingError(DecodingErrorKind::keyNotFound, pathOf(key),
                QStringLiteral("No value associated with key \"%1\".").arg(key));
        return decode<T>(*it, pathOf(key));
    }

    template <typename T>
    std::optional<T> optional(const QString& key) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd() || it->isUndefined() || it->isNull())
            return std::nullopt;
        return decode<T>(*it, pathOf(key));
    }

    // For fields that take a fixed default when the key is absent or null.
    template <typename T>
    T value(const QString& key, T fallback) const
    {
        auto found = optional<T>(key);
        return found ? std::move(*found) : std::move(fallback);
    }

    Reader nested(const QString& key) const;

private:
    QJsonObject m_object;
    QString m_path;
};

// Builds one JSON object; optional fields only when present. Keys come out sorted
// (QJsonObject keeps them so), which readers never depend on.
class Writer {
public:
    template <typename T>
    Writer& set(const QString& key, const T& value)
    {
        m_object.insert(key, encode<T>(value));
        return *this;
    }

    template <typename T>
    Writer& set(const QString& key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(key, encode<T>(*value));
        return *this;
    }

    Writer& setValue(const QString& key, const QJsonValue& value)
    {
        m_object.insert(key, value);
        return *this;
    }

    QJsonObject object() const { return m_object; }
    operator QJsonObject() const { return m_object; }

private:
    QJsonObject m_object;
};

// Compact text of a value (objects and arrays only, as QJsonDocument requires).
QByteArray write(const QJsonValue& value);
QString writeText(const QJsonValue& value);
// Parses an object or array; malformed text throws dataCorrupted.
QJsonValue parse(const QByteArray& text, const QString& path = {});

template <Record T>
QString encodeText(const T& value)
{
    return writeText(value.toJson());
}

template <typename T>
T decodeText(const QString& text)
{
    return decode<T>(parse(text.toUtf8()));
}

// --- codecs -----------------------------------------------------------------------

template <>
struct Codec<QString> {
    static QJsonValue encode(const QString& v) { return v; }
    static QString decode(const QJsonValue& v, const QString& path)
    {
        if (!v.isString())
            throwTypeMismatch(path, "String", v);
        return v.toString();
    }
};

template <>
struct Codec<bool> {
    static QJsonValue encode(bool v) { return v; }
    static bool decode(const QJsonValue& v, const QString& path)
    {
        if (!v.isBool())
            throwTypeMismatch(path, "Bool", v);
        return v.toBool();
    }
};

template <>
struct Codec<double> {
    static QJsonValue encode(double v);
    static double decode(const QJsonValue& v, const QString& path);
};

std::int64_t decodeInteger(const QJsonValue& v, const QString& path, std::int64_t min, std::int64_t max);

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct Codec<T> {
    static QJsonValue encode(T v) { return QJsonValue(static_cast<qint64>(v)); }
    static T decode(const QJsonValue& v, const QString& path)
    {
        constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
        constexpr auto hi = std::numeric_limits<T>::max() > static_cast<std::uint64_t>(INT64_MAX)
            ? INT64_MAX
            : static_cast<std::int64_t>(std::numeric_limits<T>::max());
        return static_cast<T>(decodeInteger(v, path, lo, hi));
    }
};

template <>
struct Codec<QDateTime> {
    static QJsonValue encode(const QDateTime& v) { return dateText(v); }
    static QDateTime decode(const QJsonValue& v, const QString& path);
};

template <>
struct Codec<QUuid> {
    static QJsonValue encode(const QUuid& v) { return uuidText(v); }
    static QUuid decode(const QJsonValue& v, const QString& path);
};

template <NamedEnum E>
struct Codec<E> {
    static QJsonValue encode(E v) { return enumName(v); }
    static E decode(const QJsonValue& v, const QString& path)
    {
        if (!v.isString())
            throwTypeMismatch(path, "String", v);
        if (auto found = enumFromName<E>(v.toString()))
            return *found;
        throw DecodingError(DecodingErrorKind::unknownValue, path,
            QStringLiteral("Cannot initialize from invalid value \"%1\".").arg(v.toString()));
    }
};

template <Record T>
struct Codec<T> {
    static QJsonValue encode(const T& v) { return v.toJson(); }
    static T decode(const QJsonValue& v, const QString& path) { return T::fromJson(Reader(v, path)); }
};

template <typename T>
struct Codec<std::vector<T>> {
    static QJsonValue encode(const std::vector<T>& v)
    {
        QJsonArray array;
        for (const auto& element : v)
            array.append(Codec<T>::encode(element));
        return array;
    }
    static std::vector<T> decode(const QJsonValue& v, const QString& path)
    {
        if (!v.isArray())
            throwTypeMismatch(path, "Array", v);
        const QJsonArray array = v.toArray();
        std::vector<T> result;
        result.reserve(static_cast<size_t>(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i)
            result.push_back(Codec<T>::decode(array.at(i), indexPath(path, i)));
        return result;
    }
};

template <typename T>
struct Codec<std::map<QString, T>> {
    static QJsonValue encode(const std::map<QString, T>& v)
    {
        QJsonObject object;
        for (const auto& [key, element] : v)
            object.insert(key, Codec<T>::encode(element));
        return object;
    }
    static std::map<QString, T> decode(const QJsonValue& v, const QString& path)
    {
        if (!v.isObject())
            throwTypeMismatch(path, "Dictionary", v);
        const QJsonObject object = v.toObject();
        std::map<QString, T> result;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            result.emplace(it.key(), Codec<T>::decode(it.value(), joinPath(path, it.key())));
        return result;
    }
};

} // namespace Json
