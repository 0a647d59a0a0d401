#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/StableID.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace BenchDay {

// A captured day as a real desktop gives it, deterministic from `seed`: the previous
// night's tail from 01:00 to just past 03:00, then a working day from 09:00 to 22:00, 15
// hours of records in all. About 40 applications (three browsers over 200 domains) take
// turns in stretches of one task; documents and tabs open all the time and change their
// titles (an unsaved mark, a count of unread messages, a new page), a quick look at
// another application lasts a few seconds, and the user is away for 2 to 40 minutes now
// and then. At 8,000 events the day holds about 1,500 distinct window titles. Moments are
// in UTC; `localMidnight` is the start of the calendar date (00:00 in Shanghai by default).
struct RealisticApp {
    const char* name;
    const char* windowClass;
    const char* suffix; // appended to every title, as the window manager shows it
    bool browser;
};

inline const std::vector<RealisticApp>& realisticApps()
{
    static const std::vector<RealisticApp> apps {
        { "Google Chrome", "google-chrome", " - Google Chrome", true },
        { "Firefox", "firefox", " — Mozilla Firefox", true },
        { "Chromium", "chromium", " - Chromium", true },
        { "Code", "code", " - Visual Studio Code", false },
        { "Terminal", "org.gnome.Terminal", "", false },
        { "Konsole", "org.kde.konsole", " — Konsole", false },
        { "Slack", "slack", " - Slack", false },
        { "Thunderbird", "thunderbird", " - Mozilla Thunderbird", false },
        { "zoom", "zoom", "", false },
        { "Figma", "figma-linux", " – Figma", false },
        { "Lark", "lark", " - 飞书", false },
        { "微信", "wechat", "", false },
        { "Telegram", "org.telegram.desktop", "", false },
        { "Discord", "discord", " - Discord", false },
        { "Obsidian", "obsidian", " - Obsidian v1.5.3", false },
        { "LibreOffice Writer", "libreoffice-writer", " - LibreOffice Writer", false },
        { "LibreOffice Calc", "libreoffice-calc", " - LibreOffice Calc", false },
        { "LibreOffice Impress", "libreoffice-impress", " - LibreOffice Impress", false },
        { "Document Viewer", "org.gnome.Evince", "", false },
        { "Okular", "org.kde.okular", " — Okular", false },
        { "Files", "org.gnome.Nautilus", "", false },
        { "GIMP", "gimp", " – GIMP", false },
        { "Inkscape", "org.inkscape.Inkscape", " - Inkscape", false },
        { "Spotify", "spotify", "", false },
        { "VLC", "vlc", " - VLC media player", false },
        { "IntelliJ IDEA", "jetbrains-idea", " – IntelliJ IDEA", false },
        { "PyCharm", "jetbrains-pycharm", " – PyCharm", false },
        { "CLion", "jetbrains-clion", " – CLion", false },
        { "DBeaver", "DBeaver", " - DBeaver", false },
        { "Postman", "postman", " - Postman", false },
        { "Qt Creator", "QtCreator", " - Qt Creator", false },
        { "Emacs", "emacs", " - GNU Emacs", false },
        { "Text Editor", "org.gnome.TextEditor", "", false },
        { "Notion", "notion-app", "", false },
        { "Zotero", "zotero", " - Zotero", false },
        { "Anki", "anki", " - Anki", false },
        { "KeePassXC", "org.keepassxc.KeePassXC", " - KeePassXC", false },
        { "Settings", "gnome-control-center", "", false },
        { "Calculator", "org.gnome.Calculator", "", false },
        { "Steam", "steam", "", false },
    };
    return apps;
}

// 200 domains: the well-known sites first (the recognition rules know many of them), then
// made-up ones.
inline const std::vector<QString>& realisticDomains()
{
    static const std::vector<QString> domains = [] {
        std::vector<QString> list;
        for (const char* d : { "github.com", "gitlab.com", "stackoverflow.com", "www.youtube.com",
                 "www.bilibili.com", "mail.google.com", "docs.google.com", "calendar.google.com",
                 "www.google.com", "www.baidu.com", "www.zhihu.com", "weibo.com", "twitter.com",
                 "www.reddit.com", "news.ycombinator.com", "en.wikipedia.org", "zh.wikipedia.org",
                 "doc.qt.io", "en.cppreference.com", "developer.mozilla.org", "feishu.cn", "www.notion.so",
                 "www.figma.com", "dribbble.com", "www.taobao.com", "www.jd.com", "www.douban.com",
                 "juejin.cn", "www.v2ex.com", "chat.openai.com", "arxiv.org", "scholar.google.com",
                 "www.netflix.com", "music.163.com", "www.linkedin.com", "medium.com", "www.amazon.com",
                 "translate.google.com", "www.deepl.com", "crates.io" })
            list.push_back(QString::fromUtf8(d));
        static constexpr std::array<const char*, 10> words { "alpha", "nimbus", "harbor", "quill", "ember",
            "delta", "orbit", "lumen", "cedar", "pixel" };
        static constexpr std::array<const char*, 4> tlds { "com", "io", "cn", "dev" };
        for (size_t i = 0; list.size() < 200; ++i)
            list.push_back(QStringLiteral("%1%2.%3")
                               .arg(QString::fromUtf8(words[i % words.size()]))
                               .arg(i / words.size() + 1)
                               .arg(QString::fromUtf8(tlds[i % tlds.size()])));
        return list;
    }();
    return domains;
}

inline std::vector<CapturedActivityEvent> realisticDay(int count, std::uint32_t seed = 20250306,
    const QDateTime& localMidnight = QDateTime(QDate(2025, 3, 5), QTime(16, 0), Qt::UTC))
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto& apps = realisticApps();
    const auto& domains = realisticDomains();
    static constexpr std::array<const char*, 12> subjects { "周报", "Parser.cpp", "季度计划", "design review",
        "Timeline.qml", "会议纪要", "budget 2025", "README.md", "用户访谈", "release notes", "论文草稿",
        "onboarding" };

    // A document or tab: its base title, the application, the domain and whether it is edited.
    struct Document {
        size_t app;
        QString title;
        int domain = -1;
        int revision = 0;
    };
    std::vector<Document> documents;
    int opened = 0;
    const auto openDocument = [&](size_t app) {
        Document d { app, {} };
        const QString subject = QString::fromUtf8(subjects[static_cast<size_t>(opened) % subjects.size()]);
        if (apps[app].browser) {
            // Most visits go to a few favourite sites.
            const double pick = unit(random);
            d.domain = static_cast<int>(std::pow(pick, 2.5) * static_cast<double>(domains.size()));
            d.title = QStringLiteral("%1 %2 · %3")
                          .arg(subject)
                          .arg(opened)
                          .arg(domains[static_cast<size_t>(d.domain)]);
        } else {
            d.title = QStringLiteral("%1 (%2)").arg(subject).arg(opened);
        }
        ++opened;
        documents.push_back(d);
        return documents.size() - 1;
    };

    // Tasks: a few applications that take turns, weighted towards the common ones.
    const auto pickApp = [&] {
        const double pick = unit(random);
        return std::min(
            apps.size() - 1, static_cast<size_t>(std::pow(pick, 1.8) * static_cast<double>(apps.size())));
    };

    // Events are drawn first with relative lengths, then laid out over the spans.
    struct Draft {
        CapturedActivityEvent event;
        double seconds;
    };
    std::vector<Draft> drafts;
    drafts.reserve(static_cast<size_t>(count));
    // The night's tail takes about 8% of the events, the rest is the day; idle gaps are
    // about time, not events: a fixed number per span.
    const int tailCount = std::max(4, count * 8 / 100);
    std::vector<size_t> taskApps;
    std::vector<size_t> current; // the open document of each task application
    int stretchLeft = 0;
    const auto nextEvent = [&](bool shortSwitch) {
        if (stretchLeft <= 0 || taskApps.empty()) {
            taskApps.clear();
            current.clear();
            const int width = 1 + static_cast<int>(unit(random) * 3);
            for (int i = 0; i < width; ++i) {
                const size_t app = pickApp();
                taskApps.push_back(app);
                // Reopen a document of this application now and then, else a new one.
                size_t doc = documents.size();
                for (size_t k = documents.size(); k-- > 0 && doc == documents.size();)
                    if (documents[k].app == app && unit(random) < 0.5)
                        doc = k;
                current.push_back(doc == documents.size() ? openDocument(app) : doc);
            }
            stretchLeft = 6 + static_cast<int>(unit(random) * 50);
        }
        --stretchLeft;
        size_t slot = static_cast<size_t>(unit(random) * static_cast<double>(taskApps.size()));
        size_t doc = current[slot];
        if (shortSwitch) {
            // A quick look at the terminal or a chat, at what is open there.
            static constexpr std::array<size_t, 4> quick { 4, 6, 11, 12 };
            const size_t app = quick[static_cast<size_t>(unit(random) * quick.size()) % quick.size()];
            doc = documents.size();
            for (size_t k = documents.size(); k-- > 0 && doc == documents.size();)
                if (documents[k].app == app)
                    doc = k;
            if (doc == documents.size())
                doc = openDocument(app);
        } else if (unit(random) < 0.14) {
            current[slot] = doc = openDocument(taskApps[slot]); // a new tab, file or message
        } else if (unit(random) < 0.05) {
            ++documents[doc].revision; // the title changes: saved, unread count, page
        }
        const Document& d = documents[doc];
        const RealisticApp& app = apps[d.app];
        CapturedActivityEvent e;
        e.appName = QString::fromUtf8(app.name);
        e.bundleId = QString::fromUtf8(app.windowClass);
        QString title = d.title;
        if (d.revision % 3 == 1)
            title = QStringLiteral("● ") + title;
        else if (d.revision > 0)
            title = QStringLiteral("(%1) ").arg(d.revision) + title;
        e.windowTitle = title + QString::fromUtf8(app.suffix);
        if (app.browser && d.domain >= 0) {
            e.eventType = CapturedActivityEventType::urlActive;
            e.url = QUrl(
                QStringLiteral("https://%1/p/%2").arg(domains[static_cast<size_t>(d.domain)]).arg(doc));
            e.browserTitle = title;
        }
        e.metadata = { { QStringLiteral("titleSource"), QStringLiteral("window") } };
        return e;
    };
    // Capture samples every 5 seconds, so an activity lasts whole samples (a quick look at
    // another window one sample), a little more or less as the timer fires. `spanSeconds`
    // is the time the events may fill; lengths are drawn so they about fill it.
    const auto addEvents = [&](int n, double spanSeconds) {
        const double meanSamples = std::max(1.0, spanSeconds / (5.0 * n));
        for (int i = 0; i < n; ++i) {
            const bool shortSwitch = unit(random) < 0.08;
            const double samples = shortSwitch ? 1 : 1 + std::floor(-std::log(1 - unit(random)) * (meanSamples - 1));
            drafts.push_back({ nextEvent(shortSwitch), 5 * samples + unit(random) * 0.8 });
        }
    };
    std::vector<CapturedActivityEvent> events;
    events.reserve(static_cast<size_t>(count));
    const auto layOut = [&](QDateTime start, int idleGaps) {
        // Idle gaps between 2 and 40 minutes at random places of the span.
        std::vector<double> gaps;
        for (int i = 0; i < idleGaps; ++i) {
            gaps.push_back(120 + unit(random) * 2280);
        }
        std::vector<size_t> gapAfter;
        for (int i = 0; i < idleGaps; ++i)
            gapAfter.push_back(static_cast<size_t>(unit(random) * static_cast<double>(drafts.size())));
        std::sort(gapAfter.begin(), gapAfter.end());
        double at = 0;
        size_t nextGap = 0;
        for (size_t i = 0; i < drafts.size(); ++i) {
            CapturedActivityEvent e = std::move(drafts[i].event);
            const double seconds = drafts[i].seconds;
            e.id = StableID::uuid(
                QStringLiteral("bench-real"), { QString::number(seed), QString::number(events.size()) });
            e.startedAt = start.addMSecs(static_cast<qint64>(at * 1000));
            e.endedAt = start.addMSecs(static_cast<qint64>((at + seconds) * 1000));
            events.push_back(std::move(e));
            at += seconds;
            while (nextGap < gapAfter.size() && gapAfter[nextGap] == i
                && static_cast<int>(events.size()) < count) {
                CapturedActivityEvent idle;
                idle.id = StableID::uuid(
                    QStringLiteral("bench-real"), { QString::number(seed), QString::number(events.size()) });
                idle.eventType = CapturedActivityEventType::idle;
                idle.appName = QStringLiteral("离开");
                idle.idleSeconds = gaps[nextGap];
                idle.startedAt = start.addMSecs(static_cast<qint64>(at * 1000));
                idle.endedAt = start.addMSecs(static_cast<qint64>((at + gaps[nextGap]) * 1000));
                events.push_back(std::move(idle));
                at += gaps[nextGap];
                ++nextGap;
            }
        }
        drafts.clear();
    };
    // 01:00 to 03:05: the night's tail, one event reaching past 03:00.
    addEvents(tailCount, 2 * 3600 + 300 - 1200);
    layOut(localMidnight.addSecs(3600), 1);
    // The night ends with a long stretch (a film, a download) past 03:00.
    const QDateTime nightEnd = localMidnight.addSecs(3 * 3600 + 300);
    if (*events.back().endedAt < nightEnd)
        events.back().endedAt = nightEnd;
    const int dayIdleGaps = 7;
    addEvents(std::max(1, count - static_cast<int>(events.size()) - dayIdleGaps), 13 * 3600 - dayIdleGaps * 1260);
    layOut(localMidnight.addSecs(9 * 3600), dayIdleGaps);
    while (static_cast<int>(events.size()) > count)
        events.pop_back();
    // The last event is still going on.
    events.back().endedAt.reset();
    return events;
}

} // namespace BenchDay
