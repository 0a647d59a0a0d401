#include "app/online/suggestions/OnlineTimeBlockDescriptionExchange.h"

#include "core/StableID.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <functional>

namespace {

using Payload = TimeBlockSuggestionPayload;
using Rule = Payload::OutboundPrivacyRule;
using Request = OnlineTimeBlockDescriptionRequest;
using Response = OnlineTimeBlockDescriptionResponse;
using Error = OnlineTimeBlockSuggestionError;

Payload::EvidenceSummary line(EvidenceKind kind, const QString& title, std::optional<QString> detail = {},
    std::optional<double> duration = {})
{
    Payload::EvidenceSummary item;
    item.kind = kind;
    item.title = title;
    item.detail = std::move(detail);
    item.duration = duration;
    return item;
}

std::vector<QString> sentTitles(const std::vector<Request::Evidence>& evidence)
{
    std::vector<QString> titles;
    for (const auto& e : evidence)
        titles.push_back(e.kind + QLatin1Char(':') + e.title);
    return titles;
}

TEST(OnlineTimeBlockDescriptionRequest, LocaleIsTheFirstLanguageWithChineseByScript)
{
    const struct {
        QStringList languages;
        const char* expected;
    } cases[] = {
        { { QStringLiteral("zh-CN"), QStringLiteral("en-US") }, "zh-Hans" },
        { { QStringLiteral("zh_SG") }, "zh-Hans" },
        { { QStringLiteral("zh-TW") }, "zh-Hant" },
        { { QStringLiteral("zh-HK") }, "zh-Hant" },
        { { QStringLiteral("zh-Hant-TW") }, "zh-Hant" },
        { { QStringLiteral("en_GB"), QStringLiteral("zh-CN") }, "en-GB" },
        { {}, "zh-Hans" },
        { { QStringLiteral("C") }, "zh-Hans" },
        { { QStringLiteral("POSIX") }, "zh-Hans" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Request::clientContext(c.languages, "Asia/Shanghai").locale, QLatin1String(c.expected))
            << c.languages.join(',').toStdString();
    EXPECT_EQ(Request::clientContext({}, "Europe/Berlin").timezone, QStringLiteral("Europe/Berlin"));
}

TEST(OnlineTimeBlockDescriptionRequest, PrivacyRulesWithholdMatchingEvidenceAndActivities)
{
    const std::vector<Payload::EvidenceSummary> items {
        line(EvidenceKind::app, QStringLiteral("1Password 8")),
        line(EvidenceKind::windowTitle, QStringLiteral("Vault"), QStringLiteral("1PASSWORD")),
        line(EvidenceKind::windowTitle, QStringLiteral("Bank statement"), QStringLiteral("Firefox")),
        line(EvidenceKind::url, QStringLiteral("https://bank.example/account?id=7")),
        line(EvidenceKind::browserTitle, QStringLiteral("Mail — Inbox"), QStringLiteral("Firefox")),
        line(EvidenceKind::visualTopic, QStringLiteral("mail layout")),
        line(EvidenceKind::app, QStringLiteral("Editor"), QStringLiteral("dropped for app")),
        line(EvidenceKind::idle, QStringLiteral("Idle")),
        line(EvidenceKind::userCorrection, QStringLiteral("renamed")),
        line(EvidenceKind::windowTitle, QString()),
    };
    const std::vector<Rule> rules {
        { QStringLiteral(" 1password "), Rule::Action::doNotRecord },
        { QStringLiteral("BANK"), Rule::Action::noTitle },
        { QStringLiteral("mail"), Rule::Action::domainOnly },
        { QStringLiteral("  "), Rule::Action::doNotRecord },
    };
    const auto sent = Request::sanitizedEvidence(items, rules);
    // noTitle and domainOnly leave url items in place (reduced to their host).
    EXPECT_EQ(sentTitles(sent),
        (std::vector<QString> { QStringLiteral("url:bank.example"), QStringLiteral("app:Editor") }));
    EXPECT_EQ(sent[0].urlDomain, QStringLiteral("bank.example"));
    EXPECT_EQ(sent[1].sourceApp, std::nullopt);

    TimeBlockSemanticContext context;
    context.activities = { { QStringLiteral("1Password"), QStringLiteral("com.agile"), 5, {} },
        { QStringLiteral("Bank app"), {}, 5, {} }, { QStringLiteral("Mail"), {}, 5, {} } };
    const auto beliefs = Request::sanitizedBeliefs(context, rules);
    ASSERT_EQ(beliefs.activities.size(), 2u);
    EXPECT_EQ(beliefs.activities[0].appName, QStringLiteral("Bank app"));
}

TEST(OnlineTimeBlockDescriptionRequest, DomainsAreLowercaseHostsOrNothing)
{
    const struct {
        const char* text;
        std::optional<QString> host;
    } cases[] = {
        { "Docs.Example.com/path/to?q=1", QStringLiteral("docs.example.com") },
        { "https://user:pw@Shop.Example:8443/cart", QStringLiteral("shop.example") },
        { "file:///etc/passwd", std::nullopt },
        { "http://", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Request::sanitizedDomain(QString::fromUtf8(c.text)), c.host) << c.text;
    // A url item without a usable host disappears.
    EXPECT_TRUE(
        Request::sanitizedEvidence({ line(EvidenceKind::url, QStringLiteral("http://")) }, {}).empty());
}

TEST(OnlineTimeBlockDescriptionRequest, DurationsRoundPerFieldAndEncodingSortsKeys)
{
    Payload payload;
    payload.blockId = QUuid(QStringLiteral("5B0E9C4E-1D2A-4C3B-8E7F-0A1B2C3D4E5F"));
    payload.duration = 2.5;
    payload.localTitle = QStringLiteral("secret local title");
    payload.evidence = { line(EvidenceKind::app, QStringLiteral("Editor"), {}, 0.4),
        line(EvidenceKind::windowTitle, QStringLiteral("notes/todo"), QStringLiteral("Editor"), 2.5) };
    payload.semanticContext.activities
        = { { QStringLiteral("Editor"), QStringLiteral("org.editor"), 0.4, {} },
              { QStringLiteral("Shell"), {}, 2.5, {} } };
    payload.semanticContext.blockBelief.probabilities = { { TimeBlockLabel::breakTime, 0.25 } };
    const Request request = Request::make(payload, QStringLiteral("sha256:ab"),
        QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000AA}")), true, false,
        { QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") });
    EXPECT_EQ(request.block.durationSeconds, 3);
    EXPECT_EQ(request.evidence[0].durationSeconds, 1);
    EXPECT_EQ(request.evidence[1].durationSeconds, 3);
    EXPECT_EQ(request.labelBeliefs.activities[0].durationSeconds, 0);
    EXPECT_EQ(request.labelBeliefs.activities[1].durationSeconds, 3);

    const QByteArray expected
        = R"({"block":{"blockId":"5B0E9C4E-1D2A-4C3B-8E7F-0A1B2C3D4E5F","durationSeconds":3,)"
          R"("state":"needsConfirmation"},"client":{"locale":"zh-Hans","timezone":"Asia\/Shanghai"},)"
          R"("evidence":[{"durationSeconds":1,"kind":"app","title":"Editor"},)"
          R"({"durationSeconds":3,"kind":"windowTitle","sourceApp":"Editor","title":"notes\/todo"}],)"
          R"("forceRegenerate":true,"includeFounderDiagnostics":false,"labelBeliefs":{"activities":[)"
          R"({"appName":"Editor","belief":{"probabilities":[],"unresolvedProbability":1},"durationSeconds":0},)"
          R"({"appName":"Shell","belief":{"probabilities":[],"unresolvedProbability":1},"durationSeconds":3}],)"
          R"("block":{"probabilities":[{"label":"breakTime","probability":0.25}],"unresolvedProbability":1}},)"
          R"("payloadHash":"sha256:ab","requestId":"00000000-0000-0000-0000-0000000000AA"})";
    EXPECT_EQ(request.encoded().value_or(QByteArray()), expected);
}

// A valid answer for the hash "sha256:h"; `edit` changes one key.
QByteArray answer(const std::function<void(QJsonObject&)>& edit = {})
{
    QJsonObject root {
        { QStringLiteral("descriptionId"), QStringLiteral("7D1C1E7A-9F4B-4B59-9E0B-6F1D2C3B4A59") },
        { QStringLiteral("requestId"), QStringLiteral("something else") },
        { QStringLiteral("payloadHash"), QStringLiteral("sha256:h") },
        { QStringLiteral("createdAt"), QStringLiteral("2025-03-04T01:31:00Z") },
        { QStringLiteral("expiresAt"), QStringLiteral("2025-03-05T09:31:00+08:00") },
        { QStringLiteral("source"), QStringLiteral("onlineAI") },
        { QStringLiteral("description"), QStringLiteral("  整理接口文档  ") },
        { QStringLiteral("provenance"),
            QJsonObject { { QStringLiteral("routeVersion"), descriptionRouteVersion },
                { QStringLiteral("modelVersion"), QStringLiteral("m1") } } },
        { QStringLiteral("extra"), 1 },
    };
    if (edit)
        edit(root);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

Payload answeredPayload()
{
    Payload payload;
    payload.localTitle = QStringLiteral("Docs");
    payload.localLabel = TimeBlockLabel::writing;
    payload.localThemeName = QStringLiteral("Manual");
    for (int i = 0; i < 8; ++i)
        payload.evidence.push_back(line(EvidenceKind::windowTitle, QStringLiteral("t%1").arg(i)));
    return payload;
}

const QUuid requestId(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));

TEST(OnlineTimeBlockDescriptionResponse, ValidAnswerBecomesAPendingSuggestion)
{
    const auto response = Response::decode(answer());
    ASSERT_TRUE(response);
    const auto mapped = response->suggestion(answeredPayload(), QStringLiteral("sha256:h"), requestId);
    const auto& suggestion = std::get<std::optional<TimeBlockSuggestion>>(mapped);
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->id, QUuid(QStringLiteral("{7D1C1E7A-9F4B-4B59-9E0B-6F1D2C3B4A59}")));
    EXPECT_EQ(suggestion->proposedDescription, QStringLiteral("整理接口文档"));
    EXPECT_EQ(suggestion->proposedTitle, QStringLiteral("Docs"));
    EXPECT_EQ(suggestion->proposedThemeName, QStringLiteral("Manual"));
    EXPECT_EQ(suggestion->evidenceSummary.size(), 6u);
    EXPECT_EQ(suggestion->expiresAt, QDateTime(QDate(2025, 3, 5), QTime(1, 31), QTimeZone::utc()));
    EXPECT_EQ(suggestion->requestId, QStringLiteral("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(suggestion->generatedBy, QStringLiteral("description-v2"));
    EXPECT_EQ(suggestion->modelVersion, QStringLiteral("m1"));
}

TEST(OnlineTimeBlockDescriptionResponse, ChecksRunInOrder)
{
    const struct {
        std::function<void(QJsonObject&)> edit;
        const char* reason; // nullptr: no suggestion and no failure
    } cases[] = {
        { [](QJsonObject& o) {
             o[QStringLiteral("source")] = QStringLiteral("localRule");
             o[QStringLiteral("payloadHash")] = QStringLiteral("x");
         },
            "invalid_source" },
        { [](QJsonObject& o) { o[QStringLiteral("payloadHash")] = QStringLiteral("sha256:other"); },
            "payload_hash_mismatch" },
        { [](QJsonObject& o) { o[QStringLiteral("provenance")] = QJsonObject(); }, "invalid_route" },
        { [](QJsonObject& o) { o[QStringLiteral("description")] = QStringLiteral(" \n"); }, nullptr },
        { [](QJsonObject& o) { o.remove(QStringLiteral("description")); }, nullptr },
    };
    for (const auto& c : cases) {
        const auto response = Response::decode(answer(c.edit));
        ASSERT_TRUE(response);
        const auto mapped = response->suggestion(answeredPayload(), QStringLiteral("sha256:h"), requestId);
        if (c.reason)
            EXPECT_EQ(std::get<Error>(mapped),
                Error::withReason(Error::Kind::invalidResponse, QLatin1String(c.reason)));
        else
            EXPECT_EQ(std::get<std::optional<TimeBlockSuggestion>>(mapped), std::nullopt);
    }
}

TEST(OnlineTimeBlockDescriptionResponse, UnreadableAnswersDoNotDecode)
{
    for (const char* key :
        { "createdAt", "expiresAt", "descriptionId", "payloadHash", "source", "provenance" })
        EXPECT_FALSE(Response::decode(answer([&](QJsonObject& o) { o.remove(QLatin1String(key)); }))) << key;
    EXPECT_FALSE(Response::decode("not json"));
    EXPECT_FALSE(Response::decode("[]"));
    EXPECT_FALSE(Response::decode(
        answer([](QJsonObject& o) { o[QStringLiteral("createdAt")] = QStringLiteral("2025-03-04 01:31"); })));
    EXPECT_FALSE(Response::decode(answer(
        [](QJsonObject& o) { o[QStringLiteral("createdAt")] = QStringLiteral("2025-03-04T01:31:00"); })));
    EXPECT_FALSE(Response::decode(answer([](QJsonObject& o) { o[QStringLiteral("description")] = 5; })));
    EXPECT_TRUE(Response::decode(answer([](QJsonObject& o) {
        o[QStringLiteral("createdAt")] = QStringLiteral("2025-03-04T01:31:00.250Z");
    })));
}

TEST(OnlineTimeBlockDescriptionResponse, NonUuidDescriptionIdGivesAStableIdentifier)
{
    const auto response = Response::decode(
        answer([](QJsonObject& o) { o[QStringLiteral("descriptionId")] = QStringLiteral("desc-1"); }));
    ASSERT_TRUE(response);
    const auto first = std::get<std::optional<TimeBlockSuggestion>>(
        response->suggestion(answeredPayload(), QStringLiteral("sha256:h"), requestId));
    const auto second = std::get<std::optional<TimeBlockSuggestion>>(
        response->suggestion(answeredPayload(), QStringLiteral("sha256:h"), requestId));
    EXPECT_EQ(first->id, second->id);
    EXPECT_EQ(first->id,
        StableID::uuid(QStringLiteral("online-time-block-description-v2"),
            { QStringLiteral("sha256:h"), QStringLiteral("11111111-2222-3333-4444-555555555555") }));
}

} // namespace
