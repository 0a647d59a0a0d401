#include "app/store/SettingsDefaults.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/StoreRules.h"
#include "core/visual/VisualContextTriggerPolicy.h"

#include <QDir>
#include <QFileInfo>

namespace SettingsDefaults {

QString presentationName(TopStatusPresentation presentation) { return Json::enumName(presentation); }

QString menuBarStyleName(MenuBarDisplayStyle style) { return Json::enumName(style); }

QString homeRelative(const QString& path, const QString& homePath)
{
    const QString home = QDir::cleanPath(homePath);
    const QString clean = QDir::cleanPath(path);
    if (home.isEmpty() || home == QLatin1String("/"))
        return clean;
    if (clean == home)
        return QStringLiteral("~");
    if (clean.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + clean.mid(home.size());
    return clean;
}

bool windowTitleCluesAllowed(const PreferenceStore& standard)
{
    return standard.boolValue(QString::fromLatin1(windowTitleCluesKey)).value_or(true);
}

bool hoverExpand(const PreferenceStore& userDefaults)
{
    return userDefaults.boolValue(QString::fromLatin1(hoverExpandKey)).value_or(true);
}

double hoverEntryDelay(const PreferenceStore& userDefaults)
{
    const auto delay = userDefaults.doubleValue(QString::fromLatin1(hoverEntryDelayKey));
    return delay ? StoreRules::clampedHoverEntryDelay(*delay) : 0.15;
}

namespace {

// The loose flag reading: numbers are true when not zero, texts when they say so.
bool looseFlag(const PreferenceStore& store, const QString& key)
{
    const auto value = store.value(key);
    if (!value)
        return false;
    if (const bool* flag = std::get_if<bool>(&*value))
        return *flag;
    if (const auto* whole = std::get_if<std::int64_t>(&*value))
        return *whole != 0;
    if (const double* number = std::get_if<double>(&*value))
        return *number != 0;
    if (const QString* text = std::get_if<QString>(&*value)) {
        const QString word = text->trimmed().toLower();
        return word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("1");
    }
    return false;
}

template <typename T> T withIdentifier(T row, const IdentifierSource& makeIdentifier)
{
    row.id = makeIdentifier();
    return row;
}

} // namespace

SettingsViewState make(const PreferenceStore& userDefaults, const PreferenceStore& standard,
    const SettingsPermissions::Probe& probe, const DataPlace& place, const IdentifierSource& ids)
{
    SettingsViewState s;
    auto& notch = s.notch;
    notch.topStatusPresentation = Json::enumFromName<TopStatusPresentation>(
        userDefaults.stringValue(QString::fromLatin1(topStatusPresentationKey)).value_or(QString()))
                                      .value_or(TopStatusPresentation::notch);

    SettingsPermissions::Probe consent = probe;
    consent.visualContextConsent = standard.boolValue(VisualContextConsent::key).value_or(false);
    s.permissions = SettingsPermissions::rows(consent, ids);
    s.visualContext.enabled = consent.visualContextConsent;

    s.ignoreItems = {
        withIdentifier(IgnoreItem { {}, QStringLiteral("1Password"), IgnoreKind::doNotRecord,
                           QStringLiteral("密码管理器") },
            ids),
        withIdentifier(
            IgnoreItem { {}, QStringLiteral("微信"), IgnoreKind::noTitle, QStringLiteral("只记录时长") },
            ids),
        withIdentifier(IgnoreItem { {}, QStringLiteral("bank.example.com"), IgnoreKind::doNotRecord,
                           QStringLiteral("银行网站") },
            ids),
    };
    const auto rule = [&](RecognitionMatchKind kind, const char* source, const char* target,
                          RecognitionSource origin, RecognitionRuleState state) {
        return withIdentifier(
            RecognitionRule { {}, kind, QString::fromUtf8(source), QString::fromUtf8(target), origin, state },
            ids);
    };
    s.rules = {
        rule(RecognitionMatchKind::app, "Cursor", "开发", RecognitionSource::defaultRule,
            RecognitionRuleState::enabled),
        rule(RecognitionMatchKind::app, "Terminal", "开发", RecognitionSource::defaultRule,
            RecognitionRuleState::enabled),
        rule(RecognitionMatchKind::keyword, "pallamo", "Pallamo", RecognitionSource::confirmedBlocks,
            RecognitionRuleState::pending),
        rule(RecognitionMatchKind::website, "bilibili.com", "娱乐", RecognitionSource::defaultRule,
            RecognitionRuleState::enabled),
        rule(RecognitionMatchKind::website, "figma.com", "设计", RecognitionSource::defaultRule,
            RecognitionRuleState::enabled),
        rule(RecognitionMatchKind::website, "github.com", "开发", RecognitionSource::defaultRule,
            RecognitionRuleState::ignored),
    };
    s.suggestions = { withIdentifier(
        RecognitionSuggestion { {}, QStringLiteral("Pallamo"), RecognitionMatchKind::keyword,
            QStringLiteral("pallamo"), QStringLiteral("最近 6 段已确认时间块") },
        ids) };

    s.ai.includeWindowTitleClues = windowTitleCluesAllowed(standard);

    notch.menuBarDisplayStyle
        = userDefaults.stringValue(QString::fromLatin1(menuBarStyleKey)) == QLatin1String("iconOnly")
        ? MenuBarDisplayStyle::iconOnly
        : MenuBarDisplayStyle::iconAndStatus;
    notch.showNotch = notch.topStatusPresentation == TopStatusPresentation::notch;
    notch.hoverExpand = hoverExpand(userDefaults);
    notch.hoverEntryDelay = hoverEntryDelay(userDefaults);
    notch.compactAlwaysOnTop = looseFlag(userDefaults, QString::fromLatin1(compactAlwaysOnTopKey));

    const auto shortcut = [&](const char* action, const char* keys) {
        return withIdentifier(ShortcutItem { {}, QString::fromUtf8(action), QString::fromUtf8(keys) }, ids);
    };
    s.shortcuts = { shortcut("打开时间流", "Ctrl 1"), shortcut("暂停 / 恢复记录", "Ctrl ⇧ P"),
        shortcut("开始专注", "Ctrl Alt F"), shortcut("结束专注", "Ctrl Alt E"),
        shortcut("填写最近 idle", "Ctrl Alt I") };
    const auto menu = [&](const char* title, const char* detail) {
        return withIdentifier(MenuBarItem { {}, QString::fromUtf8(title), QString::fromUtf8(detail) }, ids);
    };
    s.menuBar = { menu("当前记录状态", "记录中 / 已暂停"), menu("暂停 / 恢复", "切换记录"),
        menu("打开时间流", "回到主界面"), menu("开始专注", "进入一段专注"),
        menu("退出 Pallamo", "退出应用") };

    if (place.databasePath) {
        const QString file = homeRelative(*place.databasePath, place.homePath);
        s.dataStorage.dataLocation = QStringLiteral("本地 · ")
            + homeRelative(QFileInfo(*place.databasePath).absolutePath(), place.homePath);
        s.about.dbPath = file;
    } else {
        s.dataStorage.dataLocation = QStringLiteral("本地 · 不可用");
        s.about.dbPath = QStringLiteral("不可用");
    }
    s.about.version = QStringLiteral("0.1.0 · MVP");
    s.about.helpURL = QStringLiteral("帮助与反馈");
    s.about.privacyURL = QStringLiteral("隐私说明");
    return s;
}

} // namespace SettingsDefaults
