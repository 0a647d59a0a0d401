#include "core/agent/CodexCompletionEvent.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString thread = QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8");
const QString turn = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
const QUuid occurrence = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
const QDateTime now = QDateTime::fromMSecsSinceEpoch(1797000000250, Qt::UTC);

QUuid fixedOccurrence() { return occurrence; }

QJsonObject payload(const QString& hook)
{
    return QJsonObject { { QStringLiteral("hook_event_name"), hook },
        { QStringLiteral("session_id"), thread }, { QStringLiteral("turn_id"), turn },
        { QStringLiteral("transcript_path"), QStringLiteral("/tmp/t.jsonl") },
        { QStringLiteral("cwd"), QStringLiteral("/home/me/src/pallamo") } };
}

std::optional<CodexCompletionEvent> build(const QJsonObject& object, bool desktop = true)
{
    return CodexCompletionEvent::fromHook(QJsonDocument(object).toJson(), desktop, now, fixedOccurrence);
}

} // namespace

TEST(CodexCompletionEventTest, StopPayloadBecomesACompletionWithACleanedReply)
{
    QJsonObject stop = payload(QStringLiteral("Stop"));
    stop.insert(
        QStringLiteral("last_assistant_message"), QStringLiteral("  First sentence.\n\nSecond\tsentence.  "));
    const std::optional<CodexCompletionEvent> event = build(stop);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, CodexCompletionEvent::Kind::completion);
    EXPECT_EQ(event->reply, QStringLiteral("First sentence. Second sentence."));
    EXPECT_EQ(event->request, std::nullopt);
    EXPECT_EQ(event->occurrenceID, std::nullopt);
    EXPECT_EQ(event->workspace, QStringLiteral("pallamo"));
    EXPECT_EQ(event->receivedAt, now);
    EXPECT_EQ(event->id(), thread + u':' + turn + QStringLiteral(":Stop:"));
    EXPECT_EQ(event->taskTitle(), QStringLiteral("pallamo"));
    EXPECT_EQ(event->preview(), QStringLiteral("First sentence. Second sentence."));
    EXPECT_EQ(event->taskURL(QStringLiteral("codex://threads/")).toString(),
        QStringLiteral("codex://threads/") + thread.toLower());
}

// Runs of separators become one space, the ends go, and the first `limit` characters of that
// joined text are kept as they fall.
TEST(CodexCompletionEventTest, ExcerptsAreTheFirstCharactersOfTheJoinedWords)
{
    struct Case {
        std::optional<QString> text;
        int limit;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases {
        { std::nullopt, 5, std::nullopt },
        { QStringLiteral(" \n\t "), 5, std::nullopt },
        { QStringLiteral("  a \n\t b  "), 10, QStringLiteral("a b") },
        { QStringLiteral("abc def"), 3, QStringLiteral("abc") },
        { QStringLiteral("abc def"), 4, QStringLiteral("abc ") },
        { QStringLiteral("abc \x01 def"), 5, QStringLiteral("abc d") },
        { QStringLiteral("e\u0301fg"), 1, QStringLiteral("e\u0301") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodexCompletionEvent::excerpt(c.text, c.limit), c.expected)
            << c.text.value_or(QStringLiteral("(none)")).toStdString() << " / " << c.limit;
}

TEST(CodexCompletionEventTest, PayloadsThatGiveNoEvent)
{
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> change;
        bool desktop = true;
    };
    const std::vector<Case> cases {
        { "terminal run", [](QJsonObject&) {}, false },
        { "no turn", [](QJsonObject& o) { o.remove(QStringLiteral("turn_id")); } },
        { "turn not a UUID",
            [](QJsonObject& o) { o.insert(QStringLiteral("turn_id"), QStringLiteral("turn-1")); } },
        { "turn a number", [](QJsonObject& o) { o.insert(QStringLiteral("turn_id"), 7); } },
        { "no transcript", [](QJsonObject& o) { o.remove(QStringLiteral("transcript_path")); } },
        { "empty transcript",
            [](QJsonObject& o) { o.insert(QStringLiteral("transcript_path"), QString()); } },
        { "hook name in other case",
            [](QJsonObject& o) { o.insert(QStringLiteral("hook_event_name"), QStringLiteral("stop")); } },
        { "session not a UUID",
            [](QJsonObject& o) {
                o.insert(QStringLiteral("session_id"), QStringLiteral("{") + thread + u'}');
            } },
        { "tool input a string",
            [](QJsonObject& o) { o.insert(QStringLiteral("tool_input"), QStringLiteral("rm")); } },
    };
    for (const Case& c : cases) {
        QJsonObject object = payload(QStringLiteral("Stop"));
        c.change(object);
        EXPECT_FALSE(build(object, c.desktop)) << c.what;
    }
    EXPECT_FALSE(CodexCompletionEvent::fromHook(QByteArray(), true, now, fixedOccurrence)) << "empty input";
    EXPECT_FALSE(CodexCompletionEvent::fromHook(QByteArray("[1,2]"), true, now, fixedOccurrence))
        << "not an object";
}

TEST(CodexCompletionEventTest, PayloadSizeLimitIsInclusive)
{
    QJsonObject stop = payload(QStringLiteral("Stop"));
    const QByteArray base = QJsonDocument(stop).toJson(QJsonDocument::Compact);
    // Pad with trailing whitespace, which JSON allows, to exactly the limit and one byte more.
    QByteArray exact = base + QByteArray(CodexCompletionEvent::maximumPayloadBytes - base.size(), ' ');
    EXPECT_TRUE(CodexCompletionEvent::fromHook(exact, true, now, fixedOccurrence));
    exact.append(' ');
    EXPECT_FALSE(CodexCompletionEvent::fromHook(exact, true, now, fixedOccurrence));
}

TEST(CodexCompletionEventTest, SessionEndWithoutTurnUsesTheSessionPart)
{
    QJsonObject end = payload(QStringLiteral("SessionEnd"));
    end.remove(QStringLiteral("turn_id"));
    const std::optional<CodexCompletionEvent> event = build(end);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->id(),
        thread + QStringLiteral(":session:SessionEnd:")
            + occurrence.toString(QUuid::WithoutBraces).toUpper());
}

TEST(CodexCompletionEventTest, WorkspaceDropsLineBreaksAndControlsAndKeepsEightyCharacters)
{
    QJsonObject stop = payload(QStringLiteral("Stop"));
    stop.insert(QStringLiteral("cwd"), QStringLiteral("/work/a\nb\tc/"));
    EXPECT_EQ(build(stop)->workspace, QStringLiteral("abc"));
    // A family emoji is one character of several code points.
    const QString family = QStringLiteral("👨‍👩‍👧");
    stop.insert(QStringLiteral("cwd"), QStringLiteral("/x/") + family.repeated(100));
    EXPECT_EQ(build(stop)->workspace, family.repeated(80));
}

TEST(CodexCompletionEventTest, TitlesAndPreviews)
{
    QJsonObject submit = payload(QStringLiteral("UserPromptSubmit"));
    submit.insert(QStringLiteral("prompt"), QStringLiteral(" \n \t "));
    std::optional<CodexCompletionEvent> event = build(submit);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->request, std::nullopt);
    EXPECT_EQ(event->taskTitle(), QStringLiteral("pallamo"));
    submit.insert(QStringLiteral("cwd"), QString());
    EXPECT_EQ(build(submit)->taskTitle(), QStringLiteral("Codex 任务"));
    submit.insert(QStringLiteral("prompt"), QStringLiteral("字").repeated(300));
    event = build(submit);
    EXPECT_EQ(event->request, QStringLiteral("字").repeated(240));
    EXPECT_EQ(event->taskTitle(), QStringLiteral("字").repeated(72));

    struct Preview {
        std::optional<QString> tool;
        std::optional<QString> description;
        QString expected;
    };
    const std::vector<Preview> previews {
        { std::nullopt, std::nullopt, QStringLiteral("授权详情未提供，请返回 Codex 查看。") },
        { QStringLiteral("shell"), std::nullopt, QStringLiteral("请求使用 shell") },
        { QStringLiteral("shell"), QStringLiteral("  run\n the   tests "), QStringLiteral("run the tests") },
    };
    for (const Preview& p : previews) {
        QJsonObject permission = payload(QStringLiteral("PermissionRequest"));
        if (p.tool)
            permission.insert(QStringLiteral("tool_name"), *p.tool);
        if (p.description)
            permission.insert(QStringLiteral("tool_input"),
                QJsonObject { { QStringLiteral("description"), *p.description } });
        EXPECT_EQ(build(permission)->preview(), p.expected);
    }
    EXPECT_EQ(build(payload(QStringLiteral("Stop")))->preview(),
        QStringLiteral("未收到回复正文，请返回原任务查看。"));
}

TEST(CodexCompletionEventTest, TwoIdenticalPermissionPayloadsAreTwoEvents)
{
    const QByteArray bytes = QJsonDocument(payload(QStringLiteral("PermissionRequest"))).toJson();
    const auto first = CodexCompletionEvent::fromHook(bytes, true, now, &QUuid::createUuid);
    const auto second = CodexCompletionEvent::fromHook(bytes, true, now, &QUuid::createUuid);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id(), second->id());
}

TEST(CodexCompletionEventTest, FreshnessWindowAndTextLimits)
{
    CodexCompletionEvent event = *build(payload(QStringLiteral("Stop")));
    struct Age {
        qint64 ms;
        bool fresh;
    };
    for (const Age& age :
        { Age { 30000, true }, Age { 31000, false }, Age { -2000, true }, Age { -3000, false } })
        EXPECT_EQ(event.isFresh(now.addMSecs(age.ms)), age.fresh) << age.ms;
    event.reply = QString(801, u'x');
    EXPECT_FALSE(event.isFresh(now));
    event.reply = QString(800, u'x');
    EXPECT_TRUE(event.isFresh(now));
}

TEST(CodexCompletionEventTest, WireFormRoundTripsAndRefusesBadShapes)
{
    QJsonObject permission = payload(QStringLiteral("PermissionRequest"));
    permission.insert(QStringLiteral("tool_name"), QStringLiteral("shell"));
    const CodexCompletionEvent event = *build(permission);
    const QByteArray wire = event.toJsonBytes();
    EXPECT_EQ(CodexCompletionEvent::fromJsonBytes(wire), event);
    const QJsonObject object = QJsonDocument::fromJson(wire).object();
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("receivedAt")).toDouble(), 1797000000.25 - 978307200.0);
    EXPECT_FALSE(object.contains(QStringLiteral("reply")));

    const std::vector<std::pair<QString, QJsonValue>> broken {
        { QStringLiteral("kind"), QStringLiteral("stop") },
        { QStringLiteral("threadID"), 5 },
        { QStringLiteral("workspace"), QJsonValue() },
        { QStringLiteral("receivedAt"), QStringLiteral("yesterday") },
    };
    for (const auto& [key, value] : broken) {
        QJsonObject changed = object;
        if (value.isNull())
            changed.remove(key);
        else
            changed.insert(key, value);
        EXPECT_FALSE(CodexCompletionEvent::fromJsonBytes(QJsonDocument(changed).toJson())) << qPrintable(key);
    }
}
