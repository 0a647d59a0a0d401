#include "core/settings/SettingsViewState.h"
#include "core/settings/SettingsPermissions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

IdentifierSource counting()
{
    auto next = std::make_shared<int>(0);
    return [next] { return QUuid::createUuidV5(QUuid(), QString::number(++*next)); };
}

// A record whose values differ from every default, so a dropped field shows.
SettingsViewState sample()
{
    SettingsPermissions::Probe probe;
    probe.session = SettingsPermissions::Session::x11;
    SettingsViewState s;
    s.permissions = SettingsPermissions::rows(probe, counting());
    s.capture = { false, true, false, true, URLPolicy::full, WindowTitlePolicy::sensitiveOff };
    s.visualContext.enabled = true;
    s.ignoreItems = { { QUuid::createUuid(), QStringLiteral("微信"), IgnoreKind::noTitle,
        QStringLiteral("只记录时长") } };
    s.rules = { { QUuid::createUuid(), RecognitionMatchKind::website, QStringLiteral("figma.com"),
        QStringLiteral("设计"), RecognitionSource::systemSuggested, RecognitionRuleState::ignored } };
    s.suggestions = { { QUuid::createUuid(), QStringLiteral("Pallamo"), RecognitionMatchKind::keyword,
        QStringLiteral("pallamo"), QStringLiteral("证据") } };
    s.ai = { false, true, false, true, false };
    s.notch.topStatusPresentation = TopStatusPresentation::menuBar;
    s.notch.menuBarDisplayStyle = MenuBarDisplayStyle::iconOnly;
    s.notch.hoverEntryDelay = 0.35;
    s.notch.compactAlwaysOnTop = true;
    s.notifications = { false, true, false, 7 };
    s.focusDefaults = { SoundMode::rest, FocusDuration::m45, false, false, true, true };
    s.dataStorage = { QStringLiteral("本地 · ~/.local/share/Pallamo"), false, RetentionPolicy::days90 };
    s.shortcuts = { { QUuid::createUuid(), QStringLiteral("开始专注"), QStringLiteral("Ctrl Alt F") } };
    s.menuBar = { { QUuid::createUuid(), QStringLiteral("暂停 / 恢复"), QStringLiteral("切换记录") } };
    s.appearance = { InfoDensity::compact, TimeFormat::h12, WeekStart::sunday };
    s.about = { QStringLiteral("1.0"), QStringLiteral("~/db"), QStringLiteral("help"),
        QStringLiteral("privacy") };
    return s;
}

QJsonObject encoded() { return sample().toJson(); }

TEST(SettingsViewStateJson, RoundTripKeepsEveryPart)
{
    const SettingsViewState original = sample();
    const QString text = Json::encodeText(original);
    const auto decoded = Json::decodeText<SettingsViewState>(text);
    EXPECT_EQ(decoded, original);
    EXPECT_EQ(decoded.notch, original.notch);
    EXPECT_EQ(decoded.permissions, original.permissions);
    EXPECT_EQ(decoded.focusDefaults, original.focusDefaults);
    // Field names are the keys, enumerations their case names, the limit a whole number.
    const QJsonObject json = original.toJson();
    EXPECT_EQ(json[QStringLiteral("notch")][QStringLiteral("topStatusPresentation")].toString(),
        QStringLiteral("menuBar"));
    EXPECT_EQ(json[QStringLiteral("focusDefaults")][QStringLiteral("defaultDuration")].toString(),
        QStringLiteral("45m"));
    EXPECT_EQ(json[QStringLiteral("notifications")][QStringLiteral("dailyAskLimit")].toInt(), 7);
    EXPECT_EQ(json.keys().size(), 15);
}

// Each case edits a good JSON form; every one must fail as a whole.
TEST(SettingsViewStateJson, EveryKeyIsRequiredAndEveryValueStrict)
{
    using Edit = std::function<void(QJsonObject&)>;
    const auto inPart = [](const char* part, std::function<void(QJsonObject&)> edit) -> Edit {
        return [part, edit](QJsonObject& root) {
            QJsonObject inner = root[QString::fromLatin1(part)].toObject();
            edit(inner);
            root[QString::fromLatin1(part)] = inner;
        };
    };
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {
        { "notch without compactAlwaysOnTop",
            inPart("notch", [](QJsonObject& o) { o.remove(QStringLiteral("compactAlwaysOnTop")); }) },
        { "presentation in the other case",
            inPart("notch",
                [](QJsonObject& o) {
                    o[QStringLiteral("topStatusPresentation")] = QStringLiteral("Notch");
                }) },
        { "delay as text",
            inPart("notch",
                [](QJsonObject& o) { o[QStringLiteral("hoverEntryDelay")] = QStringLiteral("0.15"); }) },
        { "limit not whole",
            inPart("notifications", [](QJsonObject& o) { o[QStringLiteral("dailyAskLimit")] = 3.5; }) },
        { "flag as number", inPart("ai", [](QJsonObject& o) { o[QStringLiteral("insight")] = 1; }) },
        { "no about", [](QJsonObject& o) { o.remove(QStringLiteral("about")); } },
        { "row without id",
            [](QJsonObject& o) {
                QJsonArray rows = o[QStringLiteral("permissions")].toArray();
                QJsonObject row = rows[0].toObject();
                row.remove(QStringLiteral("id"));
                rows[0] = row;
                o[QStringLiteral("permissions")] = rows;
            } },
        { "row id not a UUID",
            [](QJsonObject& o) {
                QJsonArray rows = o[QStringLiteral("shortcuts")].toArray();
                QJsonObject row = rows[0].toObject();
                row[QStringLiteral("id")] = QStringLiteral("shortcut-1");
                rows[0] = row;
                o[QStringLiteral("shortcuts")] = rows;
            } },
        { "list as object", [](QJsonObject& o) { o[QStringLiteral("rules")] = QJsonObject(); } },
    };
    for (const auto& c : cases) {
        QJsonObject json = encoded();
        c.edit(json);
        EXPECT_THROW(Json::decode<SettingsViewState>(json), Json::DecodingError) << c.name;
    }
}

TEST(SettingsViewStateJson, UnknownKeysAreDropped)
{
    QJsonObject json = encoded();
    QJsonObject appearance = json[QStringLiteral("appearance")].toObject();
    appearance[QStringLiteral("accent")] = QStringLiteral("blue");
    json[QStringLiteral("appearance")] = appearance;
    const auto decoded = Json::decode<SettingsViewState>(json);
    EXPECT_EQ(decoded.appearance, sample().appearance);
    EXPECT_FALSE(decoded.appearance.toJson().contains(QStringLiteral("accent")));
}

TEST(SettingsViewStateEquality, EveryFieldCounts)
{
    NotchSettings a;
    NotchSettings b = a;
    b.hoverEntryDelay = std::nextafter(a.hoverEntryDelay, 1.0);
    EXPECT_NE(a, b);
    EXPECT_EQ(qHash(a), qHash(NotchSettings {}));

    PermissionItem row { QUuid::createUuid(), PermissionKind::notification, QStringLiteral("通知"),
        PermissionState::on, QStringLiteral("d") };
    PermissionItem twin = row;
    twin.id = QUuid::createUuid();
    EXPECT_NE(row, twin);
}

TEST(SettingsCategory, OrderTitlesAndLookup)
{
    const auto all = Json::allCases<SettingsCategory>();
    ASSERT_EQ(all.size(), 4U);
    EXPECT_EQ(all[0], SettingsCategory::recordingPrivacy);
    EXPECT_EQ(all[3], SettingsCategory::dataStorage);
    EXPECT_EQ(SettingsCategories::title(SettingsCategory::shortcuts), QStringLiteral("快捷键"));
    EXPECT_EQ(SettingsCategories::fromTitle(QStringLiteral("顶部状态")), SettingsCategory::notch);
    EXPECT_FALSE(SettingsCategories::fromTitle(QStringLiteral("快捷键 ")));
    EXPECT_FALSE(SettingsCategories::fromTitle(QStringLiteral("shortcuts")));
}

TEST(SettingsPermissions, WindowTitlesFollowTheWindowSource)
{
    using Session = SettingsPermissions::Session;
    const struct {
        Session session;
        std::optional<CaptureSessionProblem> problem;
        PermissionState expected;
    } cases[] = {
        { Session::x11, std::nullopt, PermissionState::on },
        { Session::wayland, std::nullopt, PermissionState::on },
        { Session::wayland, CaptureSessionProblem::gnomeExtensionNotEnabled, PermissionState::off },
        { Session::wayland, CaptureSessionProblem::gnomeExtensionUnreachable, PermissionState::off },
        { Session::wayland, CaptureSessionProblem::kwinScriptUnavailable, PermissionState::off },
        { Session::wayland, CaptureSessionProblem::waylandWindowSourceStarting, PermissionState::on },
        { Session::wayland, CaptureSessionProblem::waylandWindowUnreadable, PermissionState::unavailable },
        { Session::wayland, CaptureSessionProblem::waylandCompositorUnreachable,
            PermissionState::unavailable },
        { Session::x11, CaptureSessionProblem::displayUnreachable, PermissionState::unavailable },
        { Session::none, std::nullopt, PermissionState::unavailable },
    };
    for (const auto& c : cases) {
        SettingsPermissions::Probe probe;
        probe.session = c.session;
        probe.problem = c.problem;
        probe.problemText = QStringLiteral("问题的说法");
        EXPECT_EQ(SettingsPermissions::windowTitleState(probe), c.expected)
            << (c.problem ? qPrintable(Json::enumName(*c.problem)) : "none");
        const auto rows = SettingsPermissions::rows(probe, counting());
        // A closed road says why, in the problem's own words.
        EXPECT_EQ(rows[0].detail == probe.problemText, c.expected != PermissionState::on);
    }
}

TEST(SettingsPermissions, OtherRowsAndTheirReadOnlyWords)
{
    SettingsPermissions::Probe probe;
    probe.session = SettingsPermissions::Session::x11;
    probe.visualContextConsent = true;
    probe.browserExtensionConnected = true;
    probe.notificationServiceAvailable = true;
    probe.launchAtLoginEnabled = true;
    auto rows = SettingsPermissions::rows(probe, counting());
    ASSERT_EQ(rows.size(), 5U);
    for (const auto& row : rows)
        EXPECT_EQ(row.state, PermissionState::on) << qPrintable(row.title);

    const QUuid firstID = rows[0].id;
    probe.session = SettingsPermissions::Session::wayland;
    probe.browserExtensionConnected = false;
    probe.notificationServiceAvailable = false;
    probe.launchAtLoginAvailable = false;
    SettingsPermissions::apply(rows, probe);
    EXPECT_EQ(rows[0].id, firstID);
    EXPECT_EQ(rows[1].state, PermissionState::unavailable); // no window images on Wayland, consent or not
    EXPECT_EQ(rows[2].state, PermissionState::off);
    EXPECT_EQ(rows[3].state, PermissionState::unavailable);
    EXPECT_EQ(rows[4].state, PermissionState::unavailable);
    EXPECT_EQ(SettingsPermissions::readonlyValue(rows[1].state, probe.session),
        QStringLiteral("不可用 · Wayland 会话"));
    EXPECT_EQ(SettingsPermissions::readonlyValue(rows[2].state, probe.session), QStringLiteral("需要处理"));
    EXPECT_EQ(SettingsPermissions::readonlyValue(rows[0].state, probe.session), QStringLiteral("可用"));

    // A refused host of another install: the browser row says whose host it is and what to do.
    probe.browserHostOfAnotherInstall = true;
    SettingsPermissions::apply(rows, probe);
    EXPECT_EQ(rows[2].state, PermissionState::off);
    EXPECT_TRUE(rows[2].detail.contains(QStringLiteral("不是这次安装的"))) << rows[2].detail.toStdString();
    EXPECT_TRUE(rows[2].detail.contains(QStringLiteral("path 指向已安装的 pallamo-browser-host"))) << rows[2].detail.toStdString();
    probe.browserExtensionConnected = true;
    SettingsPermissions::apply(rows, probe);
    EXPECT_EQ(rows[2].state, PermissionState::on) << "a connected extension outranks an earlier refusal";
}

} // namespace
