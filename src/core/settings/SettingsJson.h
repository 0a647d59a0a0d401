#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QString>

#include <tuple>

// One field table per settings type drives both directions of its JSON form, so the keys
// are written once: every key is required when decoding, unknown keys are ignored.
namespace SettingsJson {

template <typename T, typename M> struct Field {
    const char* key;
    M T::*member;
};

template <typename T, typename M> constexpr Field<T, M> field(const char* key, M T::*member)
{
    return { key, member };
}

template <typename T> QJsonObject encode(const T& value)
{
    Json::Writer writer;
    std::apply(
        [&](const auto&... entry) {
            (writer.set(QString::fromLatin1(entry.key), value.*(entry.member)), ...);
        },
        T::jsonFields());
    return writer.object();
}

template <typename T> T decode(const Json::Reader& reader)
{
    T value {};
    std::apply(
        [&](const auto&... entry) {
            ((value.*(entry.member)
                 = reader.template required<std::remove_cvref_t<decltype(value.*(entry.member))>>(
                     QString::fromLatin1(entry.key))),
                ...);
        },
        T::jsonFields());
    return value;
}

} // namespace SettingsJson

// Gives a settings type its JSON pair from its field table.
#define PALLAMO_SETTINGS_JSON(Type)                                                                          \
    QJsonObject toJson() const { return SettingsJson::encode(*this); }                                       \
    static Type fromJson(const Json::Reader& reader) { return SettingsJson::decode<Type>(reader); }
