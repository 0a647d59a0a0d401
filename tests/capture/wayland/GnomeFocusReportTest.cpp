#include "platform/linux/wayland/GnomeFocusReport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QByteArray windowAnswer(const QByteArray& window, const QByteArray& overview = "false")
{
    return R"({"overview":)" + overview + R"(,"window":)" + window + "}";
}

const QByteArray goodWindow
    = R"({"title":"Notes — draft","wm_class":"org.example.Notes","wm_class_instance":"notes",)"
      R"("sandboxed_app_id":"org.example.Notes","pid":4242,"client_type":"wayland",)"
      R"("app_id":"org.example.Notes.desktop","app_name":"Notes"})";

QJsonObject goodWindowObject() { return QJsonDocument::fromJson(goodWindow).object(); }

QByteArray withField(const char* field, const QJsonValue& value)
{
    QJsonObject window = goodWindowObject();
    window.insert(QLatin1String(field), value);
    return windowAnswer(QJsonDocument(window).toJson(QJsonDocument::Compact));
}

QByteArray withoutField(const char* field)
{
    QJsonObject window = goodWindowObject();
    window.remove(QLatin1String(field));
    return windowAnswer(QJsonDocument(window).toJson(QJsonDocument::Compact));
}

TEST(GnomeFocusReport, ReadsTheFocusedWindowWithTheShellsMatch)
{
    const std::optional<GnomeFocusReport> report = GnomeFocusReport::parse(windowAnswer(goodWindow));
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->frontWindow());
    const WaylandFrontWindow window = *report->frontWindow();
    EXPECT_EQ(window.title, QStringLiteral("Notes — draft"));
    EXPECT_EQ(window.appId, QStringLiteral("org.example.Notes"));
    EXPECT_EQ(window.instance, QStringLiteral("notes"));
    EXPECT_EQ(window.sandboxId, QStringLiteral("org.example.Notes"));
    EXPECT_EQ(window.processIdentifier, 4242);
    EXPECT_EQ(window.desktopEntryId, QStringLiteral("org.example.Notes.desktop"));
    EXPECT_EQ(window.desktopEntryName, QStringLiteral("Notes"));
    EXPECT_FALSE(window.x11Window);
}

TEST(GnomeFocusReport, NoFocusAndTheOverviewShowNoFrontWindow)
{
    const std::optional<GnomeFocusReport> nothing = GnomeFocusReport::parse(windowAnswer("null"));
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->focused);
    EXPECT_FALSE(nothing->frontWindow());

    const std::optional<GnomeFocusReport> overview
        = GnomeFocusReport::parse(windowAnswer(goodWindow, "true"));
    ASSERT_TRUE(overview);
    EXPECT_TRUE(overview->focused);
    EXPECT_FALSE(overview->frontWindow());
}

TEST(GnomeFocusReport, AnUnknownProcessIsNone)
{
    const std::optional<GnomeFocusReport> report = GnomeFocusReport::parse(withField("pid", 0));
    ASSERT_TRUE(report && report->focused);
    EXPECT_FALSE(report->focused->processIdentifier);
}

struct BadAnswer {
    const char* name;
    QByteArray answer;
};

class GnomeFocusReportBadAnswer : public testing::TestWithParam<BadAnswer> { };

TEST_P(GnomeFocusReportBadAnswer, IsUnreadable) { EXPECT_FALSE(GnomeFocusReport::parse(GetParam().answer)); }

INSTANTIATE_TEST_SUITE_P(Answers, GnomeFocusReportBadAnswer,
    testing::Values(BadAnswer { "empty", "" }, BadAnswer { "emptyObject", "{}" },
        BadAnswer { "notJson", "window: Notes" },
        BadAnswer { "truncated", windowAnswer(goodWindow).chopped(2) }, BadAnswer { "array", "[]" },
        BadAnswer { "noWindowKey", R"({"overview":false})" },
        BadAnswer { "noOverviewKey", R"({"window":null})" },
        BadAnswer { "overviewAsText", R"({"overview":"false","window":null})" },
        BadAnswer { "windowAsText", R"({"overview":false,"window":"Notes"})" },
        BadAnswer { "emptyWindow", windowAnswer("{}") }, BadAnswer { "titleMissing", withoutField("title") },
        BadAnswer { "appNameMissing", withoutField("app_name") },
        BadAnswer { "titleAsNumber", withField("title", 12) },
        BadAnswer { "titleNull", withField("title", QJsonValue::Null) },
        BadAnswer { "pidAsText", withField("pid", QStringLiteral("4242")) },
        BadAnswer { "pidFraction", withField("pid", 42.5) },
        BadAnswer { "pidNegative", withField("pid", -1) },
        BadAnswer { "pidTooLarge", withField("pid", 4294967296.0) },
        BadAnswer {
            "titleTooLong", withField("title", QString(GnomeFocusReport::textLimit + 1, QLatin1Char('a'))) },
        BadAnswer { "answerTooLarge",
            windowAnswer(goodWindow)
                .replace(
                    "}}", "},\"padding\":\"" + QByteArray(GnomeFocusReport::answerLimit, 'x') + "\"}") }),
    [](const testing::TestParamInfo<BadAnswer>& info) { return std::string(info.param.name); });

TEST(GnomeFocusReport, ATitleAtTheLimitIsRead)
{
    const std::optional<GnomeFocusReport> report
        = GnomeFocusReport::parse(withField("title", QString(GnomeFocusReport::textLimit, QLatin1Char('a'))));
    ASSERT_TRUE(report && report->focused);
    EXPECT_EQ(report->focused->title.size(), GnomeFocusReport::textLimit);
}

} // namespace
