#include "core/ivra/IvraConversation.h"
#include "core/ivra/IvraTurn.h"

#include <gtest/gtest.h>

namespace {

QString repeated(const QString& unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

struct TitleCase {
    const char* name;
    QString text;
    qsizetype maximum;
    QString expected;
};

TEST(IvraConversationTest, ANewConversationIsTitledByItsFirstMessagesWordsWithinTheLength)
{
    const QString letters36 = repeated(QStringLiteral("a"), 36);
    const std::vector<TitleCase> cases {
        { "blanks, tabs and line breaks collapse", QStringLiteral(" \t今天\n\n  做了 \r\n什么  "), 36,
            QStringLiteral("今天 做了 什么") },
        { "only white space", QStringLiteral(" \u3000\n\t "), 36, QStringLiteral("新的对话") },
        { "empty", QString(), 36, QStringLiteral("新的对话") },
        { "36 characters stay whole", letters36, 36, letters36 },
        { "37 characters are cut with an ellipsis", letters36 + QLatin1Char('b'), 36, letters36 + QChar(0x2026) },
        { "a cut after a joining space keeps it", repeated(QStringLiteral("a"), 35) + QStringLiteral("   bcd"), 36,
            repeated(QStringLiteral("a"), 35) + QStringLiteral(" ") + QChar(0x2026) },
        { "length 0", QStringLiteral("hello"), 0, QString(QChar(0x2026)) },
        { "Chinese characters count one each", repeated(QStringLiteral("时"), 40), 36,
            repeated(QStringLiteral("时"), 36) + QChar(0x2026) },
        { "an emoji with modifiers is one character", repeated(QStringLiteral("👍🏽"), 37), 36,
            repeated(QStringLiteral("👍🏽"), 36) + QChar(0x2026) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IvraConversation::localTitle(c.text, c.maximum), c.expected);
    }
}

TEST(IvraConversationTest, TheUnavailableAdapterHasNoRouteForAnyTurn)
{
    UnavailableIvraTurnAdapter adapter;
    IvraTurnCancellation cancellation;
    EXPECT_EQ(adapter.respond({}, cancellation), IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable));
    IvraTurnRequest request;
    request.messages.push_back({});
    request.surface = { IvraSurfaceContext::Kind::zedeRivi, QStringLiteral("2025-03-04"), false };
    EXPECT_EQ(adapter.respond(request, cancellation), IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable));
}

TEST(IvraConversationTest, OutcomesAndCategoriesCompareByCaseAndPayload)
{
    const IvraTurnCompletion a { QStringLiteral("答"), { { IvraSourceKind::timeBlock, QStringLiteral("K") } },
        QStringLiteral("ivra-turns-v1"), std::nullopt };
    IvraTurnCompletion b = a;
    EXPECT_EQ(IvraTurnOutcome::completed(a), IvraTurnOutcome::completed(b));
    b.modelVersion = QStringLiteral("m");
    EXPECT_NE(IvraTurnOutcome::completed(a), IvraTurnOutcome::completed(b));
    EXPECT_NE(IvraTurnOutcome::unavailable(IvraTurnErrorCategory::unknown),
        IvraTurnOutcome::unavailable(IvraTurnErrorCategory::cancelled));
    for (const char* text : { "RouteUnavailable", "", "timeout" })
        EXPECT_EQ(Json::enumFromName<IvraTurnErrorCategory>(QString::fromLatin1(text)), std::nullopt) << text;
    for (const auto category : Json::allCases<IvraTurnErrorCategory>())
        EXPECT_EQ(Json::enumFromName<IvraTurnErrorCategory>(Json::enumName(category)), category);
}

} // namespace
