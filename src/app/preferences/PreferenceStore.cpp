#include "app/preferences/PreferenceStore.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cmath>

Q_LOGGING_CATEGORY(lcPreferences, "Pallamo.Preferences")

namespace {

std::optional<PreferenceValue> decode(const QJsonValue& entry)
{
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QJsonValue value = object.value(QStringLiteral("value"));
    if (type == QLatin1String("bool") && value.isBool())
        return PreferenceValue(value.toBool());
    if (type == QLatin1String("integer") && value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number)
            return PreferenceValue(static_cast<std::int64_t>(number));
        return std::nullopt;
    }
    if (type == QLatin1String("double") && value.isDouble())
        return PreferenceValue(value.toDouble());
    if (type == QLatin1String("string") && value.isString())
        return PreferenceValue(value.toString());
    if (type == QLatin1String("date") && value.isString()) {
        const auto moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (moment.isValid())
            return PreferenceValue(moment.toUTC());
        return std::nullopt;
    }
    if (type == QLatin1String("strings") && value.isArray()) {
        QStringList list;
        for (const auto& item : value.toArray()) {
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        return PreferenceValue(list);
    }
    return std::nullopt;
}

QJsonObject encode(const PreferenceValue& value)
{
    struct Visitor {
        QJsonObject operator()(bool v) const { return make("bool", v); }
        QJsonObject operator()(std::int64_t v) const { return make("integer", static_cast<qint64>(v)); }
        QJsonObject operator()(double v) const { return make("double", v); }
        QJsonObject operator()(const QString& v) const { return make("string", v); }
        QJsonObject operator()(const QDateTime& v) const
        {
            return make("date", v.toUTC().toString(Qt::ISODateWithMs));
        }
        QJsonObject operator()(const QStringList& v) const { return make("strings", QJsonArray::fromStringList(v)); }
        static QJsonObject make(const char* type, QJsonValue v)
        {
            return QJsonObject { { QStringLiteral("type"), QString::fromLatin1(type) }, { QStringLiteral("value"), v } };
        }
    };
    return std::visit(Visitor {}, value);
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    // An earlier version may have left them wider: narrowed at once, not at the next write.
    if (!PrivateFiles::restrictDirectory(QFileInfo(m_filePath).absolutePath()) || !PrivateFiles::restrictFile(m_filePath))
        qCWarning(lcPreferences, "preferences file mode not restricted");
    if (!file.open(QIODevice::ReadOnly)) {
        m_isOpen = false;
        m_lastError = file.errorString();
        qCWarning(lcPreferences, "preferences unreadable file=%s", qPrintable(QFileInfo(m_filePath).fileName()));
        return;
    }
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        m_isOpen = false;
        m_lastError = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("not a JSON object");
        qCWarning(lcPreferences, "preferences unreadable file=%s", qPrintable(QFileInfo(m_filePath).fileName()));
        return;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // An entry of an unknown form is dropped from memory only; the next write keeps
        // the readable ones.
        if (auto value = decode(it.value()))
            m_values.emplace(it.key(), std::move(*value));
    }
}

std::optional<PreferenceValue> PreferenceStore::value(const QString& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::optional<bool> PreferenceStore::boolValue(const QString& key) const
{
    const auto v = value(key);
    if (v && std::holds_alternative<bool>(*v))
        return std::get<bool>(*v);
    return std::nullopt;
}

std::optional<std::int64_t> PreferenceStore::integerValue(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    if (std::holds_alternative<std::int64_t>(*v))
        return std::get<std::int64_t>(*v);
    if (std::holds_alternative<double>(*v)) {
        const double d = std::get<double>(*v);
        if (std::isfinite(d) && std::trunc(d) == d)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> PreferenceStore::doubleValue(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    if (std::holds_alternative<double>(*v))
        return std::get<double>(*v);
    if (std::holds_alternative<std::int64_t>(*v))
        return static_cast<double>(std::get<std::int64_t>(*v));
    return std::nullopt;
}

std::optional<QString> PreferenceStore::stringValue(const QString& key) const
{
    const auto v = value(key);
    if (v && std::holds_alternative<QString>(*v))
        return std::get<QString>(*v);
    return std::nullopt;
}

std::optional<QDateTime> PreferenceStore::dateValue(const QString& key) const
{
    const auto v = value(key);
    if (v && std::holds_alternative<QDateTime>(*v))
        return std::get<QDateTime>(*v);
    return std::nullopt;
}

bool PreferenceStore::setValue(const QString& key, PreferenceValue value)
{
    if (const auto found = m_values.find(key); found != m_values.end() && found->second == value)
        return write();
    m_values.insert_or_assign(key, std::move(value));
    const bool written = write();
    Q_EMIT changed(key);
    return written;
}

bool PreferenceStore::remove(const QString& key)
{
    if (m_values.erase(key) == 0)
        return true;
    const bool written = write();
    Q_EMIT changed(key);
    return written;
}

QMetaObject::Connection PreferenceStore::observe(const QString& key, QObject* context, std::function<void()> onChange)
{
    return connect(this, &PreferenceStore::changed, context, [key, onChange = std::move(onChange)](const QString& k) {
        if (k == key)
            onChange();
    });
}

bool PreferenceStore::write()
{
    if (m_filePath.isEmpty())
        return true;
    if (!m_isOpen)
        return false; // never overwrite a file that could not be read
    QJsonObject object;
    for (const auto& [key, value] : m_values)
        object.insert(key, encode(value));
    // The values hold the user's own texts: the folder and the file are the owner's only,
    // also where an earlier run left them wider.
    const QFileInfo info(m_filePath);
    if (!PrivateFiles::ensureDirectory(info.absolutePath()) || !PrivateFiles::restrictDirectory(info.absolutePath())) {
        m_lastError = QStringLiteral("cannot create folder");
        qCWarning(lcPreferences, "preferences write failed reason=folder");
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        qCWarning(lcPreferences, "preferences write failed reason=open");
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        m_lastError = file.errorString();
        qCWarning(lcPreferences, "preferences write failed reason=commit");
        return false;
    }
    if (!PrivateFiles::restrictFile(m_filePath))
        qCWarning(lcPreferences, "preferences file mode not restricted");
    m_lastError.reset();
    return true;
}
