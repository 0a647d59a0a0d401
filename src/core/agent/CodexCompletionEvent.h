#pragma once

#include "core/IdentifierSource.h"
#include "core/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>

// One event of the Codex coding agent as the application sees it. Built by the hook mode
// from the agent's hook payload, carried as JSON to the running application, queued there
// and presented as a reminder. Texts are counted in user-perceived characters.
struct CodexCompletionEvent {
    enum class Kind { completion, permission, submitted, interrupted, ended };

    static constexpr std::array<Kind, 5> allKinds { Kind::completion, Kind::permission, Kind::submitted,
        Kind::interrupted, Kind::ended };
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString& text);
    static bool isReminder(Kind kind) { return kind == Kind::completion || kind == Kind::permission; }

    static constexpr qint64 maximumPayloadBytes = 1048576;
    static constexpr int workspaceLimit = 80;
    static constexpr int requestLimit = 240;
    static constexpr int replyLimit = 800;
    static constexpr int permissionReasonLimit = 400;
    static constexpr int toolNameLimit = 80;
    static constexpr int taskTitleLimit = 72;

    QUuid threadID;
    std::optional<QUuid> turnID;
    QString workspace;
    QDateTime receivedAt;
    Kind kind = Kind::completion;
    std::optional<QUuid> occurrenceID;
    std::optional<QString> request;
    std::optional<QString> reply;
    std::optional<QString> permissionReason;
    std::optional<QString> toolName;

    friend bool operator==(const CodexCompletionEvent&, const CodexCompletionEvent&) = default;

    // The agent's hook payload -> an event, or none (a terminal run, an oversized or
    // unreadable payload, an unknown hook name, a missing identifier or transcript path).
    // `newOccurrence` makes the identity of permission requests and session ends.
    static std::optional<CodexCompletionEvent> fromHook(const QByteArray& payload, bool isDesktop,
        const QDateTime& now, const IdentifierSource& newOccurrence);

    // Whitespace and control runs collapsed to single spaces, trimmed, cut to `limit`
    // characters; none when nothing is left.
    static std::optional<QString> excerpt(const std::optional<QString>& text, int limit);

    QString taskTitle() const;
    QString preview() const;
    QString id() const;
    // `prefix` is the desktop application's thread link prefix; the thread id follows in
    // lower case.
    QUrl taskURL(const QString& prefix) const;
    // Age between -2 and 30 s inclusive and every text within its limit.
    bool isFresh(const QDateTime& now) const;

    // The wire form: "receivedAt" is seconds since 2001-01-01 00:00:00 UTC with fraction.
    QJsonObject toJson() const;
    static CodexCompletionEvent fromJson(const Json::Reader& reader);
    QByteArray toJsonBytes() const;
    // None for anything that is not one event object.
    static std::optional<CodexCompletionEvent> fromJsonBytes(const QByteArray& bytes);
};
