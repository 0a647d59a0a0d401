#include "app/preferences/PreferenceStore.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <QVariant>
#include <QVariantMap>

#include <cerrno>
#include <array>
#include <cmath>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPreferences, "Pallamo.Preferences")

namespace {

// Whether `number` is a whole number a 64-bit integer holds: [-2^63, 2^63).
bool holdsInteger(double number)
{
    return std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0
        && number < 9223372036854775808.0;
}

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
        // A whole number the 64-bit integer holds; any other is refused (kept as it stands).
        const QVariant exact = value.toVariant();
        if (exact.typeId() == QMetaType::LongLong)
            return PreferenceValue(static_cast<std::int64_t>(exact.toLongLong()));
        const double number = value.toDouble();
        if (holdsInteger(number))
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

// The top-level entries of a text already known to be one JSON object: each key with its
// entry as "<key text>: <value text>", both exactly as written, in file order.
std::vector<std::pair<QString, QByteArray>> topLevelEntries(const QByteArray& text)
{
    std::vector<std::pair<QString, QByteArray>> entries;
    qsizetype at = 0;
    const qsizetype size = text.size();
    const auto skipSpace = [&] {
        while (at < size && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    };
    // Past a string that starts at `at`.
    const auto skipString = [&] {
        ++at;
        while (at < size && text[at] != '"')
            at += text[at] == '\\' ? 2 : 1;
        ++at;
    };
    skipSpace();
    if (at >= size || text[at] != '{')
        return entries;
    ++at;
    for (;;) {
        skipSpace();
        if (at >= size || text[at] != '"')
            return entries;
        const qsizetype keyStart = at;
        skipString();
        const QByteArray keyText = text.mid(keyStart, at - keyStart);
        const QString key = QJsonDocument::fromJson("[" + keyText + "]").array().at(0).toString();
        skipSpace();
        if (at >= size || text[at] != ':')
            return entries;
        ++at;
        skipSpace();
        int depth = 0;
        while (at < size) {
            const char c = text[at];
            if (c == '"') {
                skipString();
                if (depth == 0)
                    break;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                if (--depth == 0) {
                    ++at;
                    break;
                }
            } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
                break;
            }
            ++at;
        }
        entries.emplace_back(key, text.mid(keyStart, at - keyStart));
        skipSpace();
        if (at >= size || text[at] != ',')
            return entries;
        ++at;
    }
}

// A larger file is not read: it would cost the window a pause at every change.
constexpr qint64 maximumFileBytes = 4 * 1024 * 1024;

// The entries this version does not read, each as "<key text>: <value text>" exactly as the
// file has it, kept with the store so a newer version's keys survive its writes.
constexpr const char* keptEntriesProperty = "pallamo.preferences.keptEntries";

QVariantMap keptEntries(const QObject& store) { return store.property(keptEntriesProperty).toMap(); }

void setKeptEntries(QObject& store, const QVariantMap& entries)
{
    store.setProperty(keptEntriesProperty, entries);
}

QByteArray keyText(const QString& key)
{
    const QByteArray array = QJsonDocument(QJsonArray { key }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

namespace {

// What a read of the file found: its values and the entries kept as written, or why it was
// not read.
struct Reading {
    std::optional<PreferenceFileProblem> problem;
    QString error;
    const char* reason = "";
    std::map<QString, PreferenceValue> values;
    QVariantMap kept;
    bool found = true; // false: nothing at the path
};

Reading readFile(const QString& path)
{
    Reading reading;
    const auto refuse = [&](PreferenceFileProblem problem, QString error, const char* reason) {
        reading.problem = problem;
        reading.error = std::move(error);
        reading.reason = reason;
        return reading;
    };
    // A link may name another program's file: neither read, narrowed nor written.
    if (PrivateFiles::isLink(path))
        return refuse(PreferenceFileProblem::linked, PrivateFiles::linkedText(path), "link");
    QFile file(path);
    if (!file.exists()) {
        reading.found = false;
        return reading;
    }
    if (file.size() > maximumFileBytes)
        return refuse(PreferenceFileProblem::tooLarge, QStringLiteral("file too large"), "too_large");
    if (!file.open(QIODevice::ReadOnly)) {
        // Qt reports a refused open as a plain open error; the system says whether it was refused.
        const bool denied = file.error() == QFileDevice::PermissionsError
            || (::access(QFile::encodeName(path).constData(), R_OK) != 0 && errno == EACCES);
        return refuse(denied ? PreferenceFileProblem::denied : PreferenceFileProblem::unreadable, file.errorString(),
            denied ? "denied" : "unreadable");
    }
    QJsonParseError parseError;
    const QByteArray text = file.read(maximumFileBytes + 1);
    if (text.size() > maximumFileBytes)
        return refuse(PreferenceFileProblem::tooLarge, QStringLiteral("file too large"), "too_large");
    const auto document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return refuse(PreferenceFileProblem::damaged,
            parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not a JSON object"),
            "damaged");
    }
    // Read as ours: an earlier version may have left it wider, so it is narrowed at once, not at
    // the next write. A file refused above is left exactly as it is, and its folder too.
    if (!PrivateFiles::restrictDirectory(QFileInfo(path).absolutePath()) || !PrivateFiles::restrictFile(path))
        qCWarning(lcPreferences, "preferences file mode not restricted");
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (auto value = decode(it.value()))
            reading.values.emplace(it.key(), std::move(*value));
    }
    // An entry of an unknown form is not read, and written back as the file has it.
    for (auto& [key, entryText] : topLevelEntries(text)) {
        if (!reading.values.contains(key))
            reading.kept.insert(key, entryText);
    }
    return reading;
}

// The path itself (a link as a link): device, inode, size, modification and change times.
std::optional<std::array<std::int64_t, 5>> identityOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::array<std::int64_t, 5> { std::int64_t(status.st_dev), std::int64_t(status.st_ino),
        std::int64_t(status.st_size), std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
        std::int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec };
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    Reading reading = readFile(m_filePath);
    m_fileIdentity = identityOf(m_filePath);
    if (reading.problem) {
        m_isOpen = false;
        m_problem = reading.problem;
        m_lastError = reading.error;
        qCWarning(lcPreferences, "preferences not read reason=%s file=%s", reading.reason,
            qPrintable(QFileInfo(m_filePath).fileName()));
        return;
    }
    m_values = std::move(reading.values);
    if (!reading.kept.isEmpty())
        setKeptEntries(*this, reading.kept);
}

std::vector<QString> PreferenceStore::takeChangeFromOutside()
{
    if (m_filePath.isEmpty())
        return {};
    const auto identity = identityOf(m_filePath);
    // Unchanged since it was read or written; or gone, when memory is all there is.
    if (identity == m_fileIdentity || !identity)
        return {};
    m_fileIdentity = identity;
    Reading reading = readFile(m_filePath);
    // Read again after the read: a file being replaced by parts is seen whole at the next write.
    m_fileIdentity = identityOf(m_filePath);
    if (reading.problem) {
        // Left as it is, as at a start: this run's values stay in memory, and the status says why.
        const bool wasOpen = m_isOpen;
        m_isOpen = false;
        m_lastError = reading.error;
        const bool problemChanged = m_problem != reading.problem;
        m_problem = reading.problem;
        qCWarning(lcPreferences, "preferences changed outside and not read reason=%s file=%s", reading.reason,
            qPrintable(QFileInfo(m_filePath).fileName()));
        if (wasOpen || problemChanged)
            Q_EMIT fileProblemChanged();
        return {};
    }
    // Gone between the look and the read: memory is all there is, as for a removed file.
    if (!reading.found)
        return {};
    qCInfo(lcPreferences, "preferences changed outside; read again file=%s", qPrintable(QFileInfo(m_filePath).fileName()));
    // The file is the current preferences now: its values, and the entries it keeps as written.
    std::vector<QString> changedKeys;
    for (const auto& [key, value] : m_values) {
        const auto found = reading.values.find(key);
        if (found == reading.values.end() || !(found->second == value))
            changedKeys.push_back(key);
    }
    for (const auto& [key, value] : reading.values) {
        if (!m_values.contains(key))
            changedKeys.push_back(key);
    }
    m_values = std::move(reading.values);
    setKeptEntries(*this, reading.kept);
    const bool hadProblem = m_problem.has_value() || !m_isOpen;
    m_isOpen = true;
    m_problem.reset();
    m_lastError.reset();
    if (hadProblem)
        Q_EMIT fileProblemChanged();
    return changedKeys;
}

void PreferenceStore::announce(const std::vector<QString>& keys, const QString& alsoChanged)
{
    for (const QString& key : keys) {
        if (key != alsoChanged)
            Q_EMIT changed(key);
    }
}

std::optional<PreferenceValue> PreferenceStore::value(const QString& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

bool PreferenceStore::holdsEntry(const QString& key) const
{
    return m_values.contains(key) || keptEntries(*this).contains(key);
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
        // A number the integer cannot hold is refused like any unreadable entry.
        const double d = std::get<double>(*v);
        if (holdsInteger(d))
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
    // A file changed from outside since it was read is read first: the change goes over it.
    const std::vector<QString> fromOutside = takeChangeFromOutside();
    if (const auto found = m_values.find(key); found != m_values.end() && found->second == value) {
        const bool written = write();
        announce(fromOutside, {});
        return written;
    }
    if (QVariantMap kept = keptEntries(*this); kept.remove(key) > 0)
        setKeptEntries(*this, kept);
    m_values.insert_or_assign(key, std::move(value));
    const bool written = write();
    announce(fromOutside, key);
    Q_EMIT changed(key);
    return written;
}

bool PreferenceStore::remove(const QString& key)
{
    const std::vector<QString> fromOutside = takeChangeFromOutside();
    QVariantMap keptNow = keptEntries(*this);
    const bool kept = keptNow.remove(key) > 0;
    if (kept)
        setKeptEntries(*this, keptNow);
    if (m_values.erase(key) == 0 && !kept) {
        announce(fromOutside, {});
        return true;
    }
    const bool written = write();
    announce(fromOutside, key);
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
    // Written by hand so that kept entries go back byte for byte; in key order.
    std::map<QString, QByteArray> entries;
    const QVariantMap kept = keptEntries(*this);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        entries.emplace(it.key(), it.value().toByteArray());
    for (const auto& [key, value] : m_values)
        entries.insert_or_assign(
            key, keyText(key) + ": " + QJsonDocument(encode(value)).toJson(QJsonDocument::Compact));
    QByteArray text = "{";
    bool first = true;
    for (const auto& [key, entryText] : entries) {
        text += first ? "\n    " : ",\n    ";
        first = false;
        text += entryText;
    }
    text += first ? "}\n" : "\n}\n";
    // The values hold the user's own texts: the folder and the file are the owner's only,
    // also where an earlier run left them wider.
    const QFileInfo info(m_filePath);
    // A linked folder is used as it is, and not narrowed.
    if (!PrivateFiles::ensureDirectory(info.absolutePath())
        || (!PrivateFiles::isLink(info.absolutePath()) && !PrivateFiles::restrictDirectory(info.absolutePath()))) {
        m_lastError = QStringLiteral("cannot create folder");
        qCWarning(lcPreferences, "preferences write failed reason=folder");
        return false;
    }
    const PrivateFiles::Written written = PrivateFiles::writeFile(m_filePath, text);
    if (!written) {
        const bool linked = written.outcome == PrivateFiles::WriteOutcome::linked;
        m_lastError = linked ? PrivateFiles::linkedText(m_filePath) : written.error;
        if (linked && m_problem != PreferenceFileProblem::linked) {
            m_problem = PreferenceFileProblem::linked;
            Q_EMIT fileProblemChanged();
        }
        qCWarning(lcPreferences, "preferences write failed reason=%s", linked ? "link" : "write");
        return false;
    }
    if (!PrivateFiles::restrictFile(m_filePath))
        qCWarning(lcPreferences, "preferences file mode not restricted");
    m_fileIdentity = identityOf(m_filePath);
    m_lastError.reset();
    if (std::exchange(m_problem, std::nullopt))
        Q_EMIT fileProblemChanged();
    return true;
}
