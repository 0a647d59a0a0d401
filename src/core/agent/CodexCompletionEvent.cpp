#include "core/agent/CodexCompletionEvent.h"
#include "core/IdentifierSource.h"

#include "core/agent/AgentText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970: the wire form's reference date.
constexpr qint64 referenceDateMSecs = 978307200000;

constexpr std::array<std::pair<CodexCompletionEvent::Kind, const char*>, 5> kindNames { {
    { CodexCompletionEvent::Kind::completion, "Stop" },
    { CodexCompletionEvent::Kind::permission, "PermissionRequest" },
    { CodexCompletionEvent::Kind::submitted, "UserPromptSubmit" },
    { CodexCompletionEvent::Kind::interrupted, "Interrupt" },
    { CodexCompletionEvent::Kind::ended, "SessionEnd" },
} };

// The 8-4-4-4-12 hexadecimal form, either case, nothing around it.
std::optional<QUuid> parseUuid(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != u'-' : !(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

QString upper(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

struct Unreadable { };

// A listed optional key: absent or null is none, a string is kept, anything else makes
// the payload unreadable.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw Unreadable {};
    return value.toString();
}

QString requiredString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw Unreadable {};
    return value.toString();
}

QString lastPathComponent(const QString& path)
{
    if (path.isEmpty())
        return {};
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == u'/')
        --end;
    if (end == 0)
        return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString cleanedWorkspace(const QString& text)
{
    QString result;
    qsizetype kept = 0;
    for (const QString& grapheme : AgentText::graphemes(text)) {
        if (AgentText::isNewline(grapheme) || AgentText::isAsciiControl(grapheme))
            continue;
        if (kept == CodexCompletionEvent::workspaceLimit)
            break;
        result += grapheme;
        ++kept;
    }
    return result;
}

bool withinLimit(const std::optional<QString>& text, int limit)
{
    return !text || AgentText::graphemeCount(*text) <= limit;
}

} // namespace

QString CodexCompletionEvent::rawValue(Kind kind)
{
    for (const auto& [k, name] : kindNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<CodexCompletionEvent::Kind> CodexCompletionEvent::kindFromRawValue(const QString& text)
{
    for (const auto& [k, name] : kindNames) {
        if (text == QLatin1String(name))
            return k;
    }
    return std::nullopt;
}

std::optional<QString> CodexCompletionEvent::excerpt(const std::optional<QString>& text, int limit)
{
    if (!text)
        return std::nullopt;
    QString joined;
    qsizetype count = 0;
    bool pendingSpace = false;
    for (const QString& grapheme : AgentText::graphemes(*text)) {
        if (AgentText::isWhitespace(grapheme) || AgentText::isAsciiControl(grapheme)) {
            pendingSpace = count > 0;
            continue;
        }
        if (pendingSpace) {
            if (count == limit)
                break;
            joined += u' ';
            ++count;
            pendingSpace = false;
        }
        if (count == limit)
            break;
        joined += grapheme;
        ++count;
    }
    if (joined.isEmpty())
        return std::nullopt;
    // Cut as it falls: a cut just after a separator keeps that one space.
    return joined;
}

std::optional<CodexCompletionEvent> CodexCompletionEvent::fromHook(
    const QByteArray& payload, bool isDesktop, const QDateTime& now, const IdentifierSource& newOccurrence)
{
    if (!isDesktop || payload.size() > maximumPayloadBytes)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    try {
        const QString hookName = requiredString(object, QStringLiteral("hook_event_name"));
        const QString sessionID = requiredString(object, QStringLiteral("session_id"));
        const std::optional<QString> turnText = optionalString(object, QStringLiteral("turn_id"));
        const std::optional<QString> transcript = optionalString(object, QStringLiteral("transcript_path"));
        const std::optional<QString> cwd = optionalString(object, QStringLiteral("cwd"));
        const std::optional<QString> prompt = optionalString(object, QStringLiteral("prompt"));
        const std::optional<QString> lastMessage
            = optionalString(object, QStringLiteral("last_assistant_message"));
        const std::optional<QString> tool = optionalString(object, QStringLiteral("tool_name"));
        std::optional<QString> description;
        const QJsonValue toolInput = object.value(QStringLiteral("tool_input"));
        if (!toolInput.isUndefined() && !toolInput.isNull()) {
            if (!toolInput.isObject())
                return std::nullopt;
            description = optionalString(toolInput.toObject(), QStringLiteral("description"));
        }

        const std::optional<Kind> kind = kindFromRawValue(hookName);
        if (!kind)
            return std::nullopt;
        const std::optional<QUuid> thread = parseUuid(sessionID);
        if (!thread)
            return std::nullopt;
        if (!transcript || transcript->isEmpty())
            return std::nullopt;
        const std::optional<QUuid> turn = turnText ? parseUuid(*turnText) : std::nullopt;
        if (*kind != Kind::ended && !turn)
            return std::nullopt;

        CodexCompletionEvent event;
        event.threadID = *thread;
        event.turnID = turn;
        event.workspace = cwd ? cleanedWorkspace(lastPathComponent(*cwd)) : QString();
        event.receivedAt = now.toUTC();
        event.kind = *kind;
        if (*kind == Kind::permission || *kind == Kind::ended)
            event.occurrenceID = newOccurrence ? newOccurrence() : randomIdentifier();
        if (*kind == Kind::submitted)
            event.request = excerpt(prompt, requestLimit);
        if (*kind == Kind::completion)
            event.reply = excerpt(lastMessage, replyLimit);
        if (*kind == Kind::permission) {
            event.permissionReason = excerpt(description, permissionReasonLimit);
            event.toolName = excerpt(tool, toolNameLimit);
        }
        return event;
    } catch (const Unreadable&) {
        return std::nullopt;
    }
}

QString CodexCompletionEvent::taskTitle() const
{
    if (request)
        return AgentText::firstGraphemes(*request, taskTitleLimit);
    if (!workspace.isEmpty())
        return workspace;
    return QStringLiteral("Codex 任务");
}

QString CodexCompletionEvent::preview() const
{
    if (kind == Kind::permission) {
        if (permissionReason)
            return *permissionReason;
        if (toolName)
            return QStringLiteral("请求使用 ") + *toolName;
        return QStringLiteral("授权详情未提供，请返回 Codex 查看。");
    }
    if (reply)
        return *reply;
    return QStringLiteral("未收到回复正文，请返回原任务查看。");
}

QString CodexCompletionEvent::id() const
{
    return upper(threadID) + u':' + (turnID ? upper(*turnID) : QStringLiteral("session")) + u':'
        + rawValue(kind) + u':' + (occurrenceID ? upper(*occurrenceID) : QString());
}

QUrl CodexCompletionEvent::taskURL(const QString& prefix) const
{
    const QUrl url(prefix + threadID.toString(QUuid::WithoutBraces).toLower());
    return url.isValid() ? url : QUrl(QStringLiteral("codex:"));
}

bool CodexCompletionEvent::isFresh(const QDateTime& now) const
{
    const qint64 ageMs = receivedAt.msecsTo(now);
    if (!receivedAt.isValid() || !now.isValid() || ageMs < -2000 || ageMs > 30000)
        return false;
    return AgentText::graphemeCount(workspace) <= workspaceLimit && withinLimit(request, requestLimit)
        && withinLimit(reply, replyLimit) && withinLimit(permissionReason, permissionReasonLimit)
        && withinLimit(toolName, toolNameLimit);
}

QJsonObject CodexCompletionEvent::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("threadID"), upper(threadID));
    if (turnID)
        object.insert(QStringLiteral("turnID"), upper(*turnID));
    object.insert(QStringLiteral("workspace"), workspace);
    object.insert(QStringLiteral("receivedAt"),
        static_cast<double>(receivedAt.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0);
    object.insert(QStringLiteral("kind"), rawValue(kind));
    if (occurrenceID)
        object.insert(QStringLiteral("occurrenceID"), upper(*occurrenceID));
    if (request)
        object.insert(QStringLiteral("request"), *request);
    if (reply)
        object.insert(QStringLiteral("reply"), *reply);
    if (permissionReason)
        object.insert(QStringLiteral("permissionReason"), *permissionReason);
    if (toolName)
        object.insert(QStringLiteral("toolName"), *toolName);
    return object;
}

namespace {

QUuid decodeUuid(const Json::Reader& reader, const QString& key)
{
    const QString text = reader.required<QString>(key);
    const std::optional<QUuid> id = parseUuid(text);
    if (!id)
        throw Json::DecodingError(
            Json::DecodingErrorKind::dataCorrupted, reader.pathOf(key), QStringLiteral("Not a UUID."));
    return *id;
}

std::optional<QUuid> decodeOptionalUuid(const Json::Reader& reader, const QString& key)
{
    if (!reader.has(key))
        return std::nullopt;
    return decodeUuid(reader, key);
}

} // namespace

CodexCompletionEvent CodexCompletionEvent::fromJson(const Json::Reader& reader)
{
    CodexCompletionEvent event;
    event.threadID = decodeUuid(reader, QStringLiteral("threadID"));
    event.turnID = decodeOptionalUuid(reader, QStringLiteral("turnID"));
    event.workspace = reader.required<QString>(QStringLiteral("workspace"));
    const double seconds = reader.required<double>(QStringLiteral("receivedAt"));
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11)
        throw Json::DecodingError(Json::DecodingErrorKind::dataCorrupted,
            reader.pathOf(QStringLiteral("receivedAt")), QStringLiteral("Date out of range."));
    event.receivedAt
        = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceDateMSecs, Qt::UTC);
    const QString kindText = reader.required<QString>(QStringLiteral("kind"));
    const std::optional<Kind> kind = kindFromRawValue(kindText);
    if (!kind)
        throw Json::DecodingError(Json::DecodingErrorKind::dataCorrupted,
            reader.pathOf(QStringLiteral("kind")), QStringLiteral("Unknown kind."));
    event.kind = *kind;
    event.occurrenceID = decodeOptionalUuid(reader, QStringLiteral("occurrenceID"));
    event.request = reader.optional<QString>(QStringLiteral("request"));
    event.reply = reader.optional<QString>(QStringLiteral("reply"));
    event.permissionReason = reader.optional<QString>(QStringLiteral("permissionReason"));
    event.toolName = reader.optional<QString>(QStringLiteral("toolName"));
    return event;
}

QByteArray CodexCompletionEvent::toJsonBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<CodexCompletionEvent> CodexCompletionEvent::fromJsonBytes(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return fromJson(Json::Reader(document.object()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
