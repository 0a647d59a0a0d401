#include "core/recognition/AppCategoryCatalog.h"
#include "core/recognition/EventLabelAppCatalog.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using T = AppToolType;
using Opt = std::optional<QString>;
namespace Catalog = EventLabelAppCatalog;

TEST(EventLabelAppCatalog, ContextClassifiedByNameOrBundle)
{
    EXPECT_TRUE(Catalog::isContextClassified(QString("  Google Chrome \n"), std::nullopt));
    EXPECT_TRUE(Catalog::isContextClassified(QString("Unknown"), QString("com.apple.Safari")));
    EXPECT_FALSE(Catalog::isContextClassified(std::nullopt, std::nullopt));
    EXPECT_FALSE(Catalog::isContextClassified(QString("Xcode"), QString("com.apple.dt.Xcode")));
}

TEST(EventLabelAppCatalog, TimeAwareness)
{
    EXPECT_TRUE(Catalog::isTimeAwareness(QString("PALLAMO"), std::nullopt));
    EXPECT_TRUE(Catalog::isTimeAwareness(std::nullopt, QString("io.rize.app")));
    EXPECT_FALSE(Catalog::isTimeAwareness(QString("Slack"), std::nullopt));
}

struct ToolCase {
    Opt name, bundle;
    T expected;
};

TEST(EventLabelAppCatalog, ToolTypeSetsWinOverEntries)
{
    const ToolCase cases[] = {
        { QString("Codex"), std::nullopt, T::development },
        { QString("Codex"), QString("com.openai.codex"), T::generalAI },
        { QString("Notion"), std::nullopt, T::documentKnowledge },
        { QString("Notion Calendar"), std::nullopt, T::planning },
        { QString("UserNotificationCenter"), std::nullopt, T::system },
        { QString("System Settings"), std::nullopt, T::system },
        { QString("Finder"), std::nullopt, T::file },
        { QString("Somebody's App"), std::nullopt, T::unrecognized },
        { QString("  "), QString(""), T::unrecognized },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Catalog::toolType(c.name, c.bundle), c.expected) << c.name.value_or("-").toStdString();
}

// What the Linux sampler reports: the process name and the X11 WM_CLASS standing for the
// bundle identifier.
struct LinuxCase {
    const char* process;
    const char* windowClass;
    T tool;
    bool contextClassified;
};

TEST(EventLabelAppCatalog, KnowsLinuxIdentities)
{
    const LinuxCase cases[] = {
        { "code", "code", T::development, false },
        { "chrome", "google-chrome", T::browser, true },
        { "firefox", "firefox", T::browser, true },
        { "firefox-esr", "firefox-esr", T::browser, true },
        { "gnome-terminal-", "org.gnome.Terminal", T::commandLine, true },
        { "gnome-terminal-", "gnome-terminal-server", T::commandLine, true },
        { "konsole", "konsole", T::commandLine, true },
        { "java", "jetbrains-idea", T::development, false },
        { "java", "jetbrains-pycharm-ce", T::development, false },
        { "slack", "slack", T::communication, false },
        { "soffice.bin", "libreoffice-writer", T::documentKnowledge, false },
        { "soffice.bin", "libreoffice-calc", T::documentKnowledge, true },
        { "zoom", "zoom", T::meeting, false },
        { "nautilus", "org.gnome.Nautilus", T::file, true },
        { "evince", "evince", T::documentKnowledge, true },
        { "vlc", "vlc", T::media, true },
        { "spotify", "spotify", T::media, false },
        { "obsidian", "obsidian", T::documentKnowledge, false },
        { "thunderbird", "thunderbird", T::communication, false },
        { "pallamo", "pallamo", T::timeAwareness, true },
    };
    for (const auto& c : cases) {
        const QString process = QString::fromUtf8(c.process);
        const QString windowClass = QString::fromUtf8(c.windowClass);
        EXPECT_EQ(Catalog::toolType(process, windowClass), c.tool) << c.windowClass;
        // The window class alone is enough.
        EXPECT_EQ(Catalog::toolType(std::nullopt, windowClass), c.tool) << c.windowClass;
        EXPECT_EQ(Catalog::isContextClassified(process, windowClass), c.contextClassified) << c.windowClass;
    }
}

TEST(EventLabelAppCatalog, DerivedRules)
{
    const auto rules = Catalog::rules(2);
    EXPECT_EQ(rules.size(), 67u);
    QSet<QString> ids;
    for (const auto& rule : rules)
        ids.insert(rule.id);
    for (const char* missing : { "system.bundle.codex.coding", "system.bundle.perplexity.research",
             "system.bundle.marketing.marketing" })
        EXPECT_FALSE(ids.contains(QString::fromUtf8(missing))) << missing;
    auto find = [&](const QString& id) {
        return *std::find_if(rules.begin(), rules.end(), [&](const auto& r) { return r.id == id; });
    };
    EXPECT_EQ(find("system.app.xcode.coding").confidence, 0.99);
    EXPECT_EQ(find("system.bundle.xcode.coding").confidence, 1.0);
    EXPECT_EQ(find("system.app.time-awareness.admin").confidence, 0.94);
    EXPECT_EQ(find("system.bundle.time-awareness.admin").confidence, 0.96);
    EXPECT_TRUE(find("system.bundle.vscode.coding").matcher.patterns.contains("code"));
    EXPECT_TRUE(find("system.bundle.writing.writing").matcher.patterns.contains("libreoffice-writer"));
}

TEST(EventLabelAppCatalog, MakeRule)
{
    EXPECT_FALSE(
        Catalog::makeRule("x", EventLabelRecognitionRuleMatchKind::app, {}, TimeBlockLabel::coding, 1, 2));
    const auto blank = Catalog::makeRule(
        "x", EventLabelRecognitionRuleMatchKind::app, { " ", "\n" }, TimeBlockLabel::coding, 1, 0);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->matcher.patterns.isEmpty());
    EXPECT_EQ(blank->catalogVersion, 1);
    EXPECT_EQ(blank->supportCount, 1);
}

TEST(EventLabelRecognitionRuleCatalog, HoldsEightySevenSortedSystemRules)
{
    const auto& rules = EventLabelRecognitionRuleCatalog::rules();
    ASSERT_EQ(rules.size(), 87u);
    EXPECT_EQ(rules.front().id, "system.app.adobe-creative.design");
    EXPECT_EQ(rules.back().id, "system.title.writing-material.writing");
    for (size_t i = 0; i < rules.size(); ++i) {
        const auto& rule = rules[i];
        EXPECT_EQ(rule.source, EventLabelRecognitionRuleSource::systemDefault);
        EXPECT_EQ(rule.supportCount, 1);
        EXPECT_EQ(rule.catalogVersion, 2);
        EXPECT_TRUE(rule.isEnabled);
        EXPECT_FALSE(rule.distribution.probabilities.empty()) << rule.id.toStdString();
        if (i > 0) {
            EXPECT_LT(rules[i - 1].id, rule.id);
        }
    }
    const auto code = std::find_if(rules.begin(), rules.end(),
        [](const auto& r) { return r.id == "system.title.code-material.coding"; });
    ASSERT_NE(code, rules.end());
    EXPECT_EQ(code->matcher.patterns.size(), 8);
    EXPECT_EQ(code->matcher.patterns.front(), ".xcodeproj");
}

// The class part of WM_CLASS as real X11 clients set it, in whatever case they wrote it,
// with the process name beside it: what the Linux sampler reports.
struct WindowClassCase {
    const char* process;
    const char* windowClass;
    std::optional<TimeBlockLabel> label; // the built-in category, none for containers
    bool contextClassified;
};

TEST(EventLabelAppCatalog, RealWindowClassesReachTheBuiltInCategories)
{
    using L = TimeBlockLabel;
    const WindowClassCase cases[] = {
        { "code", "Code", L::coding, false },
        { "chrome", "Google-chrome", std::nullopt, true },
        { "firefox", "firefox", std::nullopt, true },
        { "gnome-terminal-", "Gnome-terminal", std::nullopt, true },
        { "gnome-terminal-", "org.gnome.Terminal", std::nullopt, true },
        { "java", "jetbrains-idea", L::coding, false },
        { "slack", "Slack", L::communication, false },
        { "soffice.bin", "libreoffice-writer", L::writing, false },
        { "zoom", "zoom", L::meeting, false },
    };
    const AppCategoryCatalog builtIn(EventLabelRecognitionRuleCatalog::rules());
    for (const auto& c : cases) {
        const AppCategoryAssignment assignment
            = builtIn.assignment(QString::fromUtf8(c.process), QString::fromUtf8(c.windowClass));
        EXPECT_EQ(assignment.label, c.label) << c.windowClass;
        EXPECT_EQ(assignment.isContextClassified, c.contextClassified) << c.windowClass;
        EXPECT_FALSE(assignment.isPersonal) << c.windowClass;
    }
    // The Linux identities are patterns of the existing entries: the rule set is unchanged.
    EXPECT_EQ(Catalog::rules(2).size(), 67u);
    EXPECT_EQ(Catalog::entries().size(), 35u);
}

} // namespace
