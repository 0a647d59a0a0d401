#include "EvidenceFixtures.h"

#include "timeline/evidence/TitleClues.h"

namespace {

using namespace TimeBlockEvidenceProjector;
using Line = TimeBlockSuggestionPayload::EvidenceSummary;

struct ClueCase {
    const char* title;
    const char* app;
    std::optional<QString> clue;
};

class SanitizedTitleClue : public ::testing::TestWithParam<ClueCase> { };

TEST_P(SanitizedTitleClue, GivesTheClueOrNothing)
{
    const ClueCase& c = GetParam();
    EXPECT_EQ(sanitizedTitleClue(QString::fromUtf8(c.title), QString::fromUtf8(c.app)), c.clue) << c.title;
}

INSTANTIATE_TEST_SUITE_P(Titles, SanitizedTitleClue,
    ::testing::Values(ClueCase { "Safari: Quarterly plan", "Safari", QStringLiteral("Quarterly plan") },
        ClueCase { "safari:   x", "Safari", std::nullopt }, // one character left after the prefix
        ClueCase { "  Design review  ", "Figma", QStringLiteral("Design review") },
        ClueCase { "XCODE", "Xcode", std::nullopt }, // the application's own name
        ClueCase { "Untitled", "TextEdit", std::nullopt }, ClueCase { "New Tab", "Chrome", std::nullopt },
        ClueCase { "新标签页", "Chrome", std::nullopt }, ClueCase { "未命名", "Pages", std::nullopt },
        ClueCase { "Untitled document", "Pages", QStringLiteral("Untitled document") },
        ClueCase { "Google Chrome (window)", "Google Chrome", std::nullopt },
        ClueCase { "Notes (窗口)", "Notes", std::nullopt }, ClueCase { "Notes（窗口）", "Notes", std::nullopt },
        ClueCase { "see https://example.com", "Chrome", std::nullopt },
        ClueCase { "WWW.example.com", "Chrome", std::nullopt },
        ClueCase { "example.com", "Chrome", QStringLiteral("example.com") },
        ClueCase { "Password: reset steps", "Notes", std::nullopt },
        ClueCase { "config api_key = 1", "Code", std::nullopt },
        ClueCase { "bearer: abc", "Code", std::nullopt },
        ClueCase { "key sk-abcdefgh1234", "Code", std::nullopt },
        ClueCase { "sk-abc", "Code", QStringLiteral("sk-abc") }, // too short to be a key
        ClueCase { "Passwords app tips", "Notes", QStringLiteral("Passwords app tips") },
        ClueCase { "重置密码", "Notes", std::nullopt }, ClueCase { "导出密钥文件", "Notes", std::nullopt },
        ClueCase { "访问令牌", "Notes", std::nullopt }, ClueCase { "abc", "Notes", QStringLiteral("abc") },
        ClueCase { "ab", "Notes", std::nullopt }, ClueCase { "   ", "Notes", std::nullopt }));

TEST(SanitizedTitleClue, CutsToEightyUserPerceivedCharacters)
{
    EXPECT_EQ(sanitizedTitleClue(QString(200, QLatin1Char('a')), QStringLiteral("Code")), QString(80, QLatin1Char('a')));
    // A flag is one character of two code points pairs each; the cut never splits one.
    QString flags;
    for (int i = 0; i < 90; ++i)
        flags += QStringLiteral("🇨🇳");
    const auto clue = sanitizedTitleClue(flags, QStringLiteral("Code"));
    ASSERT_TRUE(clue);
    EXPECT_EQ(graphemeCount(*clue), 80);
    EXPECT_EQ(*clue, flags.left(clue->size()));
    EXPECT_EQ(clue->size(), 80 * 4);
}

TEST(TitleClueEvidence, OnlyLongTitlesAndAtMostThree)
{
    const std::vector<TitleUsage> usages = {
        { "Roadmap", "Notes", 29.9, 2 },
        { "Budget 2025", "Numbers", 30, 3 },
        { "Untitled", "Pages", 500, 1 }, // no clue: passes its turn on
        { "Release notes", "Code", 400, 4 },
        { "Hiring plan", "Docs", 300, 5 },
        { "Offsite", "Docs", 200, 6 },
    };
    const auto lines = titleClueEvidence(usages);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
        (Line { EvidenceKind::windowTitle, "Budget 2025", QString("Numbers"), 30.0, std::nullopt, std::nullopt, 3 }));
    EXPECT_EQ(lines[1].title, QStringLiteral("Release notes"));
    EXPECT_EQ(lines[2].title, QStringLiteral("Hiring plan"));
}

TEST(EvidenceKey, IdentifiesOneOutboundLine)
{
    const Line app1 { EvidenceKind::app, " Xcode ", {}, 10.0, QString("a"), {}, {} };
    const Line app2 { EvidenceKind::app, "xcode", {}, 20.0, QString("b"), {}, {} };
    EXPECT_EQ(evidenceKey(app1), evidenceKey(app2));
    EXPECT_EQ(evidenceKey(app1), QStringLiteral("app|xcode"));

    const Line domain1 { EvidenceKind::url, "github.com", QString("Chrome"), 1.0, QString("chrome"),
        QString("github.com"), 1 };
    Line domain2 = domain1;
    domain2.appBundleId = QStringLiteral("safari");
    EXPECT_NE(evidenceKey(domain1), evidenceKey(domain2));
    EXPECT_EQ(evidenceKey(domain1), QStringLiteral("url|github.com|chrome|github.com"));

    const Line clue1 { EvidenceKind::windowTitle, "Plan", QString("Notes"), 40.0, {}, {}, 1 };
    const Line clue2 { EvidenceKind::windowTitle, "Plan", QString("Docs"), 90.0, {}, {}, 2 };
    EXPECT_EQ(evidenceKey(clue1), evidenceKey(clue2));
    EXPECT_EQ(evidenceKey(clue1), QStringLiteral("windowTitle|Plan||"));
}

TEST(NonEmpty, TrimsAndTreatsBlankAsAbsent)
{
    EXPECT_EQ(nonEmpty(QStringLiteral(" a \n")), QStringLiteral("a"));
    EXPECT_EQ(nonEmpty(QStringLiteral(" \n\t")), std::nullopt);
    EXPECT_EQ(nonEmpty(std::nullopt), std::nullopt);
    EXPECT_EQ(firstNonEmpty({ std::nullopt, QStringLiteral("  "), QStringLiteral(" b "), QStringLiteral("c") }),
        QStringLiteral("b"));
    EXPECT_EQ(firstNonEmpty({ std::nullopt, QStringLiteral(" ") }), std::nullopt);
}

} // namespace
