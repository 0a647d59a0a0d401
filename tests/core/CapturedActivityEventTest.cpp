#include "core/ActivityCaptureStatus.h"
#include "core/CapturedActivityEvent.h"

#include "RecordTestSupport.h"

using namespace RecordTest;

namespace {

using K = Json::DecodingErrorKind;

CapturedActivityEvent browserEvent()
{
    return { uuid("AE000000-0000-4000-8000-000000000001"), CapturedActivityEventType::urlActive,
        utc(2025, 3, 5, 9, 30, 0), utc(2025, 3, 5, 9, 41, 15), QStringLiteral("Firefox"),
        QStringLiteral("org.mozilla.firefox"), QStringLiteral("Pull requests · Mozilla Firefox"),
        QUrl(QStringLiteral("https://github.com")), QStringLiteral("Pull requests"), 2.5,
        { { QStringLiteral("windowTitleSource"), QStringLiteral("x11") },
            { QStringLiteral("domainSource"), QStringLiteral("accessibility") } } };
}

CapturedActivityEvent idleEvent()
{
    return { uuid("AE000000-0000-4000-8000-000000000002"), CapturedActivityEventType::idle, utc(2025, 3, 5, 12, 0, 0),
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {} };
}

TEST(CapturedActivityEvent, RoundTripsWithAndWithoutOptionalFields)
{
    for (const CapturedActivityEvent& event : { browserEvent(), idleEvent() })
        EXPECT_EQ(throughText(event), event);
    const QJsonObject idle = idleEvent().toJson();
    EXPECT_EQ(sortedKeys(idle), sorted({ "id", "eventType", "startedAt", "metadata" }));
    EXPECT_EQ(idle.value("metadata"), QJsonValue(QJsonObject()));
    const QJsonObject browser = browserEvent().toJson();
    EXPECT_EQ(browser.size(), 11);
    EXPECT_EQ(browser.value("url"), QJsonValue(QStringLiteral("https://github.com")));
    EXPECT_EQ(browser.value("eventType"), QJsonValue(QStringLiteral("urlActive")));
}

TEST(CapturedActivityEvent, BrokenObjectsFailNamingTheKey)
{
    expectFailures<CapturedActivityEvent>(browserEvent().toJson(),
        {
            { "metadata", missing, K::keyNotFound },
            { "id", missing, K::keyNotFound },
            { "startedAt", missing, K::keyNotFound },
            { "eventType", QStringLiteral("AppActive"), K::unknownValue },
            { "eventType", QStringLiteral("lockscreen"), K::unknownValue },
            { "metadata.domainSource", 1, K::typeMismatch },
            { "metadata", QJsonArray(), K::typeMismatch },
            { "url", QStringLiteral(""), K::dataCorrupted },
            { "url", QStringLiteral("https://exa mple.com"), K::dataCorrupted },
            { "url", 80, K::typeMismatch },
            { "idleSeconds", QStringLiteral("2.5"), K::typeMismatch },
        });
}

TEST(CapturedActivityEvent, MissingOptionalsReadAsAbsent)
{
    QJsonObject json = browserEvent().toJson();
    json.remove("endedAt");
    json.remove("url");
    json.insert("idleSeconds", QJsonValue::Null);
    const CapturedActivityEvent event = CapturedActivityEvent::fromJson(Json::Reader(json));
    EXPECT_FALSE(event.endedAt.has_value());
    EXPECT_FALSE(event.url.has_value());
    EXPECT_FALSE(event.idleSeconds.has_value());
}

TEST(CapturedActivityEvent, EqualityCoversMetadata)
{
    CapturedActivityEvent annotated = browserEvent();
    annotated.metadata.emplace(QStringLiteral("privacy"), QStringLiteral("redacted"));
    EXPECT_NE(annotated, browserEvent());
}

TEST(CapturedActivityEventType, FiveTypesStoredByCaseName)
{
    EXPECT_EQ(RecordTest::storedNames<CapturedActivityEventType>(),
        (QStringList { "appActive", "urlActive", "idle", "sleep", "lockScreen" }));
}

TEST(ActivityCaptureStatus, DisplayTextTakesTheFirstRuleThatApplies)
{
    using A = ActivityCaptureAccess;
    struct Case {
        ActivityCaptureStatus status;
        const char* text;
    };
    const Case cases[] {
        { { false, A::unknown, std::nullopt, std::nullopt }, "活动采集已暂停" },
        { { false, A::available, std::nullopt, std::nullopt }, "活动采集已暂停" },
        { { false, A::limited, std::nullopt, QStringLiteral("disk I/O error") }, "disk I/O error" },
        { { true, A::available, std::nullopt, QStringLiteral("") }, "活动采集已开启" },
        { { true, A::unknown, std::nullopt, std::nullopt }, "正在检查活动采集" },
        { { true, A::limited, utc(2025, 3, 5, 9, 0, 0), std::nullopt }, "权限不完整" },
        { { true, A::available, utc(2025, 3, 5, 9, 0, 0), QStringLiteral("database is locked") },
            "database is locked" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status.displayText(), QString::fromUtf8(c.text)) << c.text;
}

TEST(ActivityCaptureStatus, StartsStoppedWithUnknownAccessAndComparesAllFields)
{
    const ActivityCaptureStatus initial;
    EXPECT_EQ(initial, (ActivityCaptureStatus { false, ActivityCaptureAccess::unknown, std::nullopt, std::nullopt }));
    ActivityCaptureStatus captured = initial;
    captured.lastCapturedAt = utc(2025, 3, 5, 9, 0, 0);
    EXPECT_NE(captured, initial);
    EXPECT_EQ(RecordTest::storedNames<ActivityCaptureAccess>(), (QStringList { "unknown", "available", "limited" }));
}

} // namespace
