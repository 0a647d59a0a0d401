#include "core/recognition/EventLabelAppCatalog.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace EventLabelAppCatalog {

namespace {

using L = TimeBlockLabel;
using T = AppToolType;

// Each row: the macOS names and bundle identifiers, then the Linux process names and the
// Linux window classes and .desktop ids, which join the names and the identifiers. Entries
// that list no bundle identifier get none on Linux either, so they still make no bundle
// rule. Apple's own applications have no Linux build; the desktop's counterparts of the
// same kind stand in for them.
std::vector<Entry> buildEntries()
{
    struct Row {
        const char* id;
        L label;
        QStringList appNames;
        QStringList bundleIDs;
        QStringList linuxAppNames;
        QStringList linuxBundleIDs;
        double confidence;
        T toolType;
    };
    const Row rows[] = {
        { "cursor", L::coding, { "Cursor" }, { "com.todesktop.cursor", "com.todesktop.230313mzl4w4u92" }, {},
            { "cursor", "cursor.desktop" }, 0.98, T::development },
        { "xcode", L::coding, { "Xcode" }, { "com.apple.dt.Xcode" }, {}, {}, 0.99, T::development },
        { "codex", L::coding, { "Codex" }, {}, {}, {}, 0.94, T::development },
        { "vscode", L::coding, { "Visual Studio Code", "VS Code" }, { "com.microsoft.VSCode" },
            { "code", "code-oss", "codium" },
            { "code", "code-oss", "vscodium", "code.desktop", "code-oss.desktop", "codium.desktop" }, 0.96,
            T::development },
        { "jetbrains", L::coding, { "IntelliJ IDEA", "PyCharm", "WebStorm", "Android Studio" },
            { "com.jetbrains.intellij", "com.jetbrains.pycharm", "com.jetbrains.WebStorm",
                "com.google.android.studio" },
            {},
            { "jetbrains-idea", "jetbrains-idea-ce", "jetbrains-pycharm", "jetbrains-pycharm-ce",
                "jetbrains-webstorm", "jetbrains-studio", "intellij-idea-community.desktop",
                "intellij-idea-ultimate.desktop", "pycharm-community.desktop", "pycharm-professional.desktop",
                "webstorm.desktop", "android-studio.desktop" },
            0.96, T::development },
        { "ai-ide", L::coding, { "Kiro", "Trae", "Windsurf", "CodePilot" },
            { "dev.kiro.desktop", "com.trae.app", "com.exafunction.windsurf", "com.codepilot.app" }, {},
            { "kiro", "trae", "windsurf", "kiro.desktop", "windsurf.desktop" }, 0.96, T::development },
        { "developer-tools", L::coding,
            { "Docker", "Postman", "Flipper", "Reqable", "React Native Debugger", "RDK Studio" },
            { "com.docker.docker", "com.postmanlabs.mac", "com.facebook.flipper.server", "com.reqable.macosx",
                "com.electron.react-native-debugger", "com.rdk.studio" },
            {}, { "postman", "postman.desktop", "reqable" }, 0.96, T::development },
        { "figma", L::design, { "Figma", "Figma Beta" }, { "com.figma.Desktop" }, {},
            { "figma-linux", "figma-linux.desktop" }, 0.99, T::design },
        { "sketch", L::design, { "Sketch" }, { "com.bohemiancoding.sketch3" }, {}, {}, 0.99, T::design },
        { "adobe-creative", L::design,
            { "Adobe Photoshop", "Adobe Illustrator", "Adobe After Effects", "After Effects" },
            { "com.adobe.Photoshop", "com.adobe.illustrator", "com.adobe.AfterEffects" }, {}, {}, 0.96,
            T::design },
        { "visual-creative", L::design,
            { "Eagle", "Open Design", "Affinity Designer", "Pixelmator Pro", "Canva" },
            { "tw.ogdesign.eagle", "io.open-design.desktop", "com.seriflabs.affinitydesigner2",
                "com.pixelmatorteam.pixelmator.x", "com.canva.CanvaDesktop" },
            {}, {}, 0.96, T::design },
        { "video-creation", L::design, { "iMovie", "Final Cut Pro", "VideoFusion-macOS", "DaVinci Resolve" },
            { "com.apple.iMovieApp", "com.apple.FinalCut", "com.lemon.lvpro",
                "com.blackmagic-design.DaVinciResolve" },
            { "resolve" }, { "resolve", "com.blackmagicdesign.resolve.desktop" }, 0.96, T::design },
        { "perplexity", L::research, { "Perplexity" }, {}, {}, {}, 0.9, T::research },
        { "research-library", L::research, { "Zotero", "Mendeley Reference Manager" },
            { "org.zotero.zotero", "com.elsevier.Mendeley" }, {},
            { "zotero", "zotero.desktop", "mendeley reference manager",
                "mendeley-reference-manager.desktop" },
            0.96, T::research },
        { "reference", L::research, { "Dictionary", "OmniReader", "Bob", "网易有道翻译" },
            { "com.apple.Dictionary", "com.shrek.masterreader", "com.hezongyidev.Bob",
                "com.youdao.YoudaoDict" },
            { "gnome-dictionary" }, { "org.gnome.dictionary", "org.gnome.dictionary.desktop", "youdao-dict" },
            0.9, T::research },
        { "ulysses", L::writing, { "Ulysses" }, { "com.soulmen.ulysses3" }, {}, {}, 0.96,
            T::documentKnowledge },
        { "notes", L::writing, { "Obsidian", "flomo", "Notes", "备忘录" },
            { "md.obsidian", "com.flomoapp.m", "com.apple.Notes" }, {},
            { "obsidian", "obsidian.desktop", "md.obsidian.obsidian.desktop", "org.gnome.notes" }, 0.9,
            T::documentKnowledge },
        { "writing", L::writing,
            { "Effie", "Pages", "TextEdit", "Notability", "iA Writer", "Bear", "Typora" },
            { "co.effie.mac", "com.apple.iWork.Pages", "com.apple.TextEdit", "com.gingerlabs.Notability",
                "pro.writer.mac", "net.shinyfrog.bear", "abnerworks.Typora" },
            { "gedit", "gnome-text-editor", "kate", "typora" },
            { "typora", "typora.desktop", "libreoffice-writer", "libreoffice-writer.desktop", "gedit",
                "org.gnome.gedit", "org.gnome.gedit.desktop", "gnome-text-editor", "org.gnome.texteditor",
                "org.gnome.texteditor.desktop", "kate", "org.kde.kate.desktop" },
            0.96, T::documentKnowledge },
        { "sunsama", L::planning, { "Sunsama" }, { "com.sunsama.native-app" }, {}, { "sunsama" }, 0.98,
            T::planning },
        { "task-planning", L::planning,
            { "TickTick", "Things", "Todoist", "OmniFocus", "Sorted³", "Lunatask" },
            { "com.TickTick.task.mac", "com.culturedcode.ThingsMac", "com.todoist.mac.Todoist",
                "com.omnigroup.OmniFocus4", "com.staysorted.Sorted", "com.mikekreeki.tasks" },
            {},
            { "ticktick", "ticktick.desktop", "todoist", "todoist.desktop", "lunatask", "lunatask.desktop" },
            0.96, T::planning },
        { "calendar", L::planning, { "Calendar", "Notion Calendar", "Calendars", "CalendarTask" },
            { "com.apple.iCal", "com.cron.electron", "com.readdle.CalendarsLite", "com.xdiarys.www" },
            { "gnome-calendar" },
            { "gnome-calendar", "org.gnome.calendar", "org.gnome.calendar.desktop", "korganizer",
                "org.kde.korganizer.desktop" },
            0.92, T::planning },
        { "reminders", L::planning, { "Reminders" }, { "com.apple.reminders" }, { "gnome-todo", "endeavour" },
            { "org.gnome.todo", "org.gnome.todo.desktop" }, 0.96, T::planning },
        { "mind-map", L::planning, { "Xmind", "知犀思维导图" }, { "net.xmind.vana.app", "com.zhixi.app" }, {},
            { "xmind", "xmind.desktop" }, 0.9, T::planning },
        { "communication", L::communication,
            { "WeChat", "微信", "Lark", "Feishu", "飞书", "Slack", "Telegram", "Discord", "Microsoft Teams",
                "Mail", "Messages" },
            { "com.tencent.xinWeChat", "com.electron.lark", "com.electron.lark.helper",
                "com.bytedance.macos.feishu", "com.larksuite.lark", "com.tinyspeck.slackmacgap",
                "ru.keepcoder.Telegram", "com.hnc.Discord", "com.microsoft.teams2", "com.apple.mail",
                "com.apple.MobileSMS" },
            { "wechat", "feishu", "bytedance-feishu", "telegram-desktop", "thunderbird", "evolution" },
            { "wechat", "wechat.desktop", "feishu", "bytedance-feishu", "bytedance-feishu.desktop", "lark",
                "slack", "slack.desktop", "com.slack.slack.desktop", "telegramdesktop", "telegram-desktop",
                "org.telegram.desktop", "org.telegram.desktop.desktop", "discord", "discord.desktop",
                "com.discordapp.discord.desktop", "teams-for-linux", "thunderbird", "thunderbird.desktop",
                "org.mozilla.thunderbird.desktop", "evolution", "org.gnome.evolution.desktop" },
            0.98, T::communication },
        { "meeting", L::meeting,
            { "Zoom", "TencentMeeting", "腾讯会议", "Feishu Meeting", "飞书会议", "Webex" },
            { "us.zoom.xos", "com.tencent.meeting", "com.electron.lark.iron", "com.cisco.webexmeetingsapp" },
            { "zoom", "wemeetapp" },
            { "zoom", "zoom.desktop", "zoom.real", "us.zoom.zoom.desktop", "wemeetapp", "wemeet", "webex",
                "webex.desktop" },
            0.99, T::meeting },
        { "facetime", L::meeting, { "FaceTime" }, { "com.apple.FaceTime" }, {}, {}, 0.94, T::meeting },
        { "time-awareness", L::admin, { "Pallamo", "Rize", "RescueTime", "Timing", "Toggl", "Toggl Track" },
            { "com.rostelm.keltari", "io.rize", "com.rescuetime.RescueTime", "info.eurocomp.Timing2",
                "com.toggl.focus.desktop" },
            {}, { "pallamo", "pallamo.desktop", "rescuetime", "toggldesktop" }, 0.94, T::timeAwareness },
        { "system-settings", L::admin, { "System Settings", "System Preferences" },
            { "com.apple.systempreferences" }, { "gnome-control-center", "systemsettings" },
            { "gnome-control-center", "org.gnome.settings", "org.gnome.settings.desktop", "systemsettings",
                "systemsettings.desktop" },
            0.98, T::system },
        { "system-admin", L::admin,
            { "App Store", "Calculator", "Contacts", "Passwords", "Activity Monitor", "Disk Utility",
                "Automator", "Shortcuts", "SecurityAgent" },
            { "com.apple.AppStore", "com.apple.calculator", "com.apple.AddressBook", "com.apple.Passwords",
                "com.apple.ActivityMonitor", "com.apple.DiskUtility", "com.apple.Automator",
                "com.apple.shortcuts", "com.apple.SecurityAgent" },
            { "gnome-software", "gnome-calculator", "gnome-contacts", "seahorse", "gnome-system-monitor",
                "gnome-disks" },
            { "gnome-software", "org.gnome.software", "org.gnome.software.desktop", "gnome-calculator",
                "org.gnome.calculator", "org.gnome.calculator.desktop", "gnome-contacts",
                "org.gnome.contacts", "org.gnome.contacts.desktop", "seahorse",
                "org.gnome.seahorse.application", "gnome-system-monitor", "org.gnome.systemmonitor",
                "org.gnome.systemmonitor.desktop", "gnome-disks", "org.gnome.diskutility",
                "org.gnome.diskutility.desktop", "plasma-discover", "org.kde.discover.desktop", "kcalc",
                "org.kde.kcalc.desktop", "org.kde.plasma-systemmonitor.desktop",
                "polkit-gnome-authentication-agent-1" },
            0.9, T::system },
        { "cloud-files", L::admin, { "BaiduNetdisk_mac", "123云盘", "夸克网盘" },
            { "com.baidu.BaiduNetdisk-mac", "com.mac123.mfy", "com.alibaba.quark.clouddrive" },
            { "baidunetdisk" }, { "baidunetdisk", "baidunetdisk.desktop" }, 0.88, T::file },
        { "marketing", L::marketing,
            { "HubSpot", "Semrush", "Buffer", "Hootsuite", "Mailchimp", "Later", "Google Ads",
                "Meta Business Suite" },
            {}, {}, {}, 0.9, T::marketing },
        { "entertainment", L::entertainment,
            { "Bilibili", "哔哩", "哔哩哔哩", "YouTube", "Netflix", "Douyin", "抖音", "TikTok", "小红书" },
            { "com.bilibili.bilibiliPC", "com.bilibili.app.in", "tv.danmaku.bilianime",
                "com.bytedance.douyin.desktop", "com.xingin.discover" },
            {}, { "bilibili", "io.github.msojocs.bilibili.desktop" }, 0.96, T::media },
        { "music", L::entertainment, { "Music", "NeteaseMusic", "网易云音乐", "QQMusic", "Spotify" },
            { "com.apple.Music", "com.netease.163music", "com.tencent.QQMusicMac", "com.spotify.client" },
            { "spotify", "netease-cloud-music", "qqmusic", "rhythmbox" },
            { "spotify", "spotify.desktop", "com.spotify.client.desktop", "netease-cloud-music",
                "netease-cloud-music.desktop", "qqmusic", "qqmusic.desktop", "rhythmbox",
                "org.gnome.rhythmbox3", "org.gnome.rhythmbox3.desktop", "gnome-music", "org.gnome.music",
                "org.gnome.music.desktop" },
            0.94, T::media },
        { "media-entertainment", L::entertainment, { "Podcasts", "TV", "Chess", "Steam" },
            { "com.apple.podcasts", "com.apple.TV", "com.apple.Chess", "com.valvesoftware.steam" },
            { "steam", "gnome-chess", "gnome-podcasts" },
            { "steam", "steam.desktop", "com.valvesoftware.steam.desktop", "gnome-chess", "org.gnome.chess",
                "org.gnome.chess.desktop", "gnome-podcasts", "org.gnome.podcasts",
                "org.gnome.podcasts.desktop" },
            0.92, T::media },
        { "apple-personal", L::personal,
            { "Photos", "Maps", "Home", "Weather", "Find My", "Clock", "Photo Booth" },
            { "com.apple.Photos", "com.apple.Maps", "com.apple.Home", "com.apple.weather", "com.apple.findmy",
                "com.apple.clock", "com.apple.PhotoBooth" },
            { "shotwell", "gnome-photos", "gnome-maps", "gnome-weather", "gnome-clocks", "cheese" },
            { "shotwell", "org.gnome.shotwell", "org.gnome.shotwell.desktop", "gnome-photos",
                "org.gnome.photos", "org.gnome.photos.desktop", "gnome-maps", "org.gnome.maps",
                "org.gnome.maps.desktop", "gnome-weather", "org.gnome.weather", "org.gnome.weather.desktop",
                "gnome-clocks", "org.gnome.clocks", "org.gnome.clocks.desktop", "cheese", "org.gnome.cheese",
                "org.gnome.cheese.desktop" },
            0.92, T::personal },
    };
    std::vector<Entry> result;
    for (const Row& row : rows)
        result.push_back({ QString::fromUtf8(row.id), row.label, row.appNames + row.linuxAppNames,
            row.bundleIDs.isEmpty() ? QStringList() : row.bundleIDs + row.linuxBundleIDs, row.confidence,
            row.toolType });
    return result;
}

QSet<QString> normalizedSet(const QStringList& texts)
{
    QSet<QString> set;
    for (const QString& text : texts) {
        const QString normalized = normalizedIdentityText(text);
        if (!normalized.isEmpty())
            set.insert(normalized);
    }
    return set;
}

struct ToolKindSet {
    AppToolType kind;
    QSet<QString> names;
    QSet<QString> bundles;
};

// Broad containers and time trackers, in the order the tool kind is looked up. Linux
// process names join the names, window classes and .desktop ids the bundle identifiers.
std::vector<ToolKindSet> buildToolKindSets()
{
    struct Row {
        T kind;
        QStringList names;
        QStringList bundles;
    };
    const Row rows[] = {
        { T::timeAwareness, { "Pallamo", "Rize", "RescueTime", "Timing", "Toggl", "Toggl Track" },
            { "com.rostelm.keltari", "io.rize", "io.rize.app", "com.rescuetime.RescueTime",
                "info.eurocomp.Timing2", "com.toggl.focus.desktop", "pallamo", "pallamo.desktop",
                "rescuetime", "toggldesktop" } },
        { T::generalAI,
            { "ChatGPT", "ChatGPT Classic", "ChatGPT Atlas", "Claude", "元宝", "通义", "豆包", "AutoGLM",
                "Hermes" },
            { "com.openai.codex", "com.openai.chat", "com.openai.chatgpt", "com.openai.atlas",
                "com.anthropic.claudefordesktop", "com.tencent.yuanbao", "com.alibaba.tongyi",
                "com.bot.neotix.doubao", "com.zhipu.agent", "com.nousresearch.hermes" } },
        { T::browser,
            { "Google Chrome", "Chrome", "Safari", "Firefox", "Arc", "Dia", "Comet", "Microsoft Edge",
                "Brave Browser", "Opera", "Orion", "Vivaldi", "firefox-esr", "chromium", "chromium-browser",
                "msedge", "brave", "vivaldi-bin", "epiphany" },
            { "com.google.Chrome", "com.apple.Safari", "org.mozilla.firefox", "company.thebrowser.browser",
                "company.thebrowser.dia", "ai.perplexity.comet", "com.microsoft.edgemac", "com.brave.Browser",
                "com.operasoftware.Opera", "com.kagi.kagimacOS", "com.vivaldi.Vivaldi", "google-chrome",
                "google-chrome.desktop", "com.google.chrome.desktop", "firefox", "firefox.desktop",
                "firefox-esr", "firefox-esr.desktop", "org.mozilla.firefox.desktop", "chromium",
                "chromium.desktop", "chromium-browser", "chromium-browser.desktop",
                "org.chromium.chromium.desktop", "microsoft-edge", "microsoft-edge.desktop", "brave-browser",
                "brave-browser.desktop", "com.brave.browser.desktop", "opera", "opera.desktop",
                "vivaldi-stable", "vivaldi-stable.desktop", "org.gnome.epiphany",
                "org.gnome.epiphany.desktop" } },
        { T::commandLine,
            { "Terminal", "iTerm", "iTerm2", "Warp", "gnome-terminal-server", "gnome-terminal-", "konsole",
                "xterm", "alacritty", "kitty", "tilix", "terminator", "wezterm-gui", "kgx", "ptyxis" },
            { "com.apple.Terminal", "com.googlecode.iterm2", "dev.warp.Warp-Stable", "gnome-terminal",
                "gnome-terminal-server", "org.gnome.terminal", "org.gnome.terminal.desktop", "konsole",
                "org.kde.konsole", "org.kde.konsole.desktop", "xterm", "xterm.desktop", "alacritty",
                "alacritty.desktop", "kitty", "kitty.desktop", "tilix", "com.gexperts.tilix",
                "com.gexperts.tilix.desktop", "terminator", "terminator.desktop", "org.wezfurlong.wezterm",
                "org.wezfurlong.wezterm.desktop", "org.gnome.console", "org.gnome.console.desktop", "kgx",
                "org.gnome.ptyxis", "org.gnome.ptyxis.desktop", "dev.warp.warp", "dev.warp.warp.desktop" } },
        { T::file,
            { "Finder", "Raycast", "Alfred", "Spotlight", "nautilus", "dolphin", "thunar", "nemo",
                "ulauncher", "albert", "krunner" },
            { "com.apple.finder", "com.raycast.macos", "com.runningwithcrayons.Alfred", "org.gnome.nautilus",
                "org.gnome.nautilus.desktop", "nautilus", "org.kde.dolphin", "org.kde.dolphin.desktop",
                "dolphin", "thunar", "thunar.desktop", "nemo", "nemo.desktop", "ulauncher", "albert",
                "krunner" } },
        { T::documentKnowledge,
            { "Notion", "Freeform", "Preview", "PDF Expert", "Microsoft Excel", "Numbers", "Keynote",
                "wpsoffice", "evince", "okular", "wps", "wpp" },
            { "notion.id", "com.apple.freeform", "com.apple.Preview", "com.readdle.PDFExpert-Mac",
                "com.microsoft.Excel", "com.apple.iWork.Numbers", "com.apple.iWork.Keynote",
                "com.kingsoft.wpsoffice.mac", "libreoffice-calc", "libreoffice-calc.desktop",
                "libreoffice-impress", "libreoffice-impress.desktop", "evince", "org.gnome.evince",
                "org.gnome.evince.desktop", "okular", "org.kde.okular", "org.kde.okular.desktop",
                "org.gnome.papers", "org.gnome.papers.desktop", "wps", "wpp", "wps-office-wps.desktop",
                "wps-office-et.desktop", "wps-office-wpp.desktop" } },
        { T::media, { "QuickTime Player", "vlc", "mpv", "totem", "celluloid" },
            { "com.apple.QuickTimePlayerX", "vlc", "vlc.desktop", "org.videolan.vlc.desktop", "mpv",
                "mpv.desktop", "totem", "org.gnome.totem", "org.gnome.totem.desktop",
                "io.github.celluloid_player.celluloid", "io.github.celluloid_player.celluloid.desktop" } },
        { T::system, { "UserNotificationCenter" }, { "com.apple.UserNotificationCenter" } },
    };
    std::vector<ToolKindSet> result;
    for (const Row& row : rows)
        result.push_back({ row.kind, normalizedSet(row.names), normalizedSet(row.bundles) });
    return result;
}

struct Tables {
    std::vector<Entry> entries = buildEntries();
    std::vector<ToolKindSet> toolKinds = buildToolKindSets();
    // The entries' texts normalised once, for the fallback of toolType.
    std::vector<std::pair<QSet<QString>, QSet<QString>>> entryIdentities;
    QSet<QString> contextNames;
    QSet<QString> contextBundles;

    Tables()
    {
        for (const Entry& entry : entries)
            entryIdentities.emplace_back(normalizedSet(entry.appNames), normalizedSet(entry.bundleIDs));
        for (const ToolKindSet& set : toolKinds) {
            contextNames.unite(set.names);
            contextBundles.unite(set.bundles);
        }
    }
};

const Tables& tables()
{
    static const Tables instance;
    return instance;
}

QString normalized(const std::optional<QString>& text)
{
    return text ? normalizedIdentityText(*text) : QString();
}

bool inSets(
    const QSet<QString>& names, const QSet<QString>& bundles, const QString& name, const QString& bundle)
{
    return (!name.isEmpty() && names.contains(name)) || (!bundle.isEmpty() && bundles.contains(bundle));
}

} // namespace

const std::vector<Entry>& entries() { return tables().entries; }

bool isContextClassified(const std::optional<QString>& appName, const std::optional<QString>& bundleID)
{
    return inSets(tables().contextNames, tables().contextBundles, normalized(appName), normalized(bundleID));
}

bool isTimeAwareness(const std::optional<QString>& appName, const std::optional<QString>& bundleID)
{
    const ToolKindSet& set = tables().toolKinds.front();
    return inSets(set.names, set.bundles, normalized(appName), normalized(bundleID));
}

AppToolType toolType(const std::optional<QString>& appName, const std::optional<QString>& bundleID)
{
    const QString name = normalized(appName);
    const QString bundle = normalized(bundleID);
    for (const ToolKindSet& set : tables().toolKinds) {
        if (inSets(set.names, set.bundles, name, bundle))
            return set.kind;
    }
    const Tables& t = tables();
    for (size_t i = 0; i < t.entries.size(); ++i) {
        if (inSets(t.entryIdentities[i].first, t.entryIdentities[i].second, name, bundle))
            return t.entries[i].toolType;
    }
    return AppToolType::unrecognized;
}

std::optional<EventLabelRecognitionRule> makeRule(const QString& id, EventLabelRecognitionRuleMatchKind kind,
    const QStringList& patterns, TimeBlockLabel label, double confidence, std::int64_t catalogVersion)
{
    if (patterns.isEmpty())
        return std::nullopt;
    return EventLabelRecognitionRule::make(id, EventLabelRecognitionRuleMatcher::make(kind, patterns),
        EventLabelRecognitionRuleDistribution::single(label), EventLabelRecognitionRuleSource::systemDefault,
        confidence, 1, catalogVersion, true);
}

std::vector<EventLabelRecognitionRule> rules(std::int64_t catalogVersion)
{
    std::vector<EventLabelRecognitionRule> result;
    for (const Entry& entry : entries()) {
        const QString suffix = entry.id + QLatin1Char('.') + transportKey(entry.label);
        if (auto rule
            = makeRule(QStringLiteral("system.app.") + suffix, EventLabelRecognitionRuleMatchKind::app,
                entry.appNames, entry.label, entry.confidence, catalogVersion))
            result.push_back(std::move(*rule));
        if (auto rule
            = makeRule(QStringLiteral("system.bundle.") + suffix, EventLabelRecognitionRuleMatchKind::bundle,
                entry.bundleIDs, entry.label, std::min(entry.confidence + 0.02, 1.0), catalogVersion))
            result.push_back(std::move(*rule));
    }
    return result;
}

} // namespace EventLabelAppCatalog
