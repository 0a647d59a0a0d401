#include "persistence/PersistedBlockMetadata.h"

#include "core/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

// A load may take the metadata a write kept for its stored bytes only where decoding those
// bytes gives that metadata exactly, whatever the block holds.
namespace {

Evidence evidence(int n, QString title, std::optional<QString> detail, std::optional<double> duration)
{
    return { QUuid(QStringLiteral("E0000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))),
        n % 2 ? EvidenceKind::windowTitle : EvidenceKind::app, std::move(title), std::move(detail), duration };
}

TimeBlock base()
{
    TimeBlock b;
    b.id = QUuid("{B0000000-0000-0000-0000-000000000001}");
    b.startAt = QDateTime(QDate(2025, 3, 1), QTime(4, 0), Qt::UTC);
    b.title = QStringLiteral("Parser.cpp");
    b.statusText = QString::fromUtf8("记录中");
    b.note = QString::fromUtf8("这段来自本机实时活动，结束后会生成建议。");
    b.evidence = { evidence(1, "zoom", "11m", 699.446), evidence(2, QString::fromUtf8("切换"), QString::fromUtf8("4 次"), std::nullopt) };
    return b;
}

QString fromUtf16(std::u16string_view units)
{
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

const Theme projectP { QUuid("{A1000000-0000-0000-0000-000000000001}"), "P", ThemeColorToken::focus, false };

struct Case {
    std::string name;
    std::function<void(TimeBlock&)> change;
};

std::vector<Case> blockCases()
{
    // Texts: empty, escaped in JSON, plain UTF-8 of one to four bytes, not well-formed UTF-16.
    const std::vector<QString> texts {
        QString(),
        QStringLiteral(""),
        QStringLiteral("plain ascii ~ {} [] : , /"),
        QStringLiteral("quote \" and backslash \\ and slash /"),
        QStringLiteral("controls \b\f\n\r\t \x01 \x1f end"),
        fromUtf16(u"DEL \x7f"),
        QString::fromUtf8("Latin é ß ÿ, Greek λ, 2-byte ߿"),
        QString::fromUtf8("CJK 切换 离开 全角，（）"),
        QString::fromUtf8("emoji 😀 and 𝄞"),
        fromUtf16(u"lone high \xD83D end"),
        fromUtf16(u"lone low \xDE00 end"),
        fromUtf16(u"high at end \xD83D"),
        fromUtf16(u"noncharacters \xFDD0 \xFFFE \xFFFF"),
        fromUtf16(u"supplementary noncharacter \xD83F\xDFFF"),
        fromUtf16(u"BOM \xFEFF and replacement \xFFFD"),
    };
    const std::vector<double> numbers { 0.0, -0.0, 1.0, 3720.0, 699.446, 0.1, 1.0 / 3.0, -12.5, 1e-7, 1e15,
        1e21, 123456789012345678.0, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min() };
    std::vector<Case> cases {
        { "as drafted", [](TimeBlock&) {} },
        { "no evidence, no note", [](TimeBlock& b) { b.evidence.clear(); b.note.reset(); } },
        { "confirmation options and result",
            [](TimeBlock& b) {
                b.confirmationOptions = { QString::fromUtf8("吃饭"), QStringLiteral("gym \"x\"") };
                b.confirmationResult = QString::fromUtf8("健身");
            } },
        { "custom label", [](TimeBlock& b) { b.customLabel = TimeBlockCustomLabel { QUuid("{C0000000-0000-0000-0000-000000000001}"), "Deep work" }; } },
        { "secondary project within the bounds",
            [](TimeBlock& b) { b.secondaryProjectAllocation = TimeBlockProjectAllocation { projectP, 0.3 }; } },
        { "secondary project clamped",
            [](TimeBlock& b) { b.secondaryProjectAllocation = TimeBlockProjectAllocation { projectP, 0.999 }; } },
        { "secondary project left out",
            [](TimeBlock& b) { b.secondaryProjectAllocation = TimeBlockProjectAllocation { projectP, 1.5 }; } },
        { "user note", [](TimeBlock& b) { b.userNote = QStringLiteral("wrote\nthis"); } },
        { "suggestion",
            [](TimeBlock& b) {
                TimeBlockSuggestion s;
                s.id = QUuid("{D0000000-0000-0000-0000-000000000001}");
                s.createdAt = b.startAt;
                s.expiresAt = b.startAt.addSecs(600);
                s.proposedTitle = QString::fromUtf8("写代码 \"x\"");
                s.evidenceSummary = { "a", "b" };
                b.suggestion = s;
            } },
        { "recoverable merge blocks",
            [](TimeBlock& b) {
                TimeBlock inner = base();
                inner.theme = projectP;
                inner.endAt = inner.startAt.addSecs(60);
                b.recoverableMergeBlocks = std::vector<TimeBlock> { inner, base() };
            } },
        { "empty recoverable merge blocks", [](TimeBlock& b) { b.recoverableMergeBlocks = std::vector<TimeBlock> {}; } },
        { "everything at once",
            [](TimeBlock& b) {
                b.confirmationOptions = { "x" };
                b.confirmationResult = "x";
                b.customLabel = TimeBlockCustomLabel { QUuid("{C0000000-0000-0000-0000-000000000001}"), "L" };
                b.secondaryProjectAllocation = TimeBlockProjectAllocation { projectP, 0.5 };
                b.userNote = "n";
                b.recoverableMergeBlocks = std::vector<TimeBlock> { base() };
                TimeBlockSuggestion s;
                s.createdAt = b.startAt;
                s.expiresAt = b.startAt;
                b.suggestion = s;
            } },
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString text = texts[i];
        cases.push_back({ "text " + std::to_string(i), [text](TimeBlock& b) {
                             b.statusText = text;
                             b.note = text;
                             b.userNote = text;
                             b.confirmationOptions = { text, text };
                             b.confirmationResult = text;
                             b.customLabel = TimeBlockCustomLabel { QUuid("{C0000000-0000-0000-0000-000000000002}"), text };
                             b.evidence = { evidence(3, text, text, 1.0), evidence(4, text, std::nullopt, std::nullopt) };
                         } });
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
        const double number = numbers[i];
        cases.push_back({ "number " + std::to_string(i), [number](TimeBlock& b) {
                             b.evidence = { evidence(5, "n", std::nullopt, number) };
                             b.secondaryProjectAllocation = TimeBlockProjectAllocation { projectP, number };
                         } });
    }
    cases.push_back({ "empty detail", [](TimeBlock& b) { b.evidence.front().detail = QString(); } });
    cases.push_back({ "empty status", [](TimeBlock& b) { b.statusText = QString(); } });
    cases.push_back({ "a moment with milliseconds in the suggestion", [](TimeBlock& b) {
                         TimeBlockSuggestion s;
                         s.createdAt = b.startAt.addMSecs(250);
                         s.expiresAt = s.createdAt;
                         b.suggestion = s;
                     } });
    return cases;
}

// The decoded metadata as far as == cannot tell apart: a null from an empty text, -0 from 0.
QByteArray bitsOf(const PersistedBlockMetadata& metadata)
{
    QByteArray bits;
    const auto text = [&](const QString& t) { bits += t.isNull() ? "n" : "s"; };
    const auto number = [&](double d) { bits += std::signbit(d) ? "-" : "+"; };
    text(metadata.statusText);
    for (const auto* optional : { &metadata.note, &metadata.confirmationResult, &metadata.customLabelName, &metadata.userNote })
        if (*optional)
            text(**optional);
    for (const QString& option : metadata.confirmationOptions)
        text(option);
    for (const Evidence& evidence : metadata.evidence) {
        text(evidence.title);
        if (evidence.detail)
            text(*evidence.detail);
        if (evidence.duration)
            number(*evidence.duration);
    }
    if (metadata.secondaryProjectFraction)
        number(*metadata.secondaryProjectFraction);
    return bits;
}

TEST(PersistedBlockMetadataTest, ReadsBackAsWrittenOnlyWhereTheDecodeGivesItExactly)
{
    for (const Case& c : blockCases()) {
        TimeBlock block = base();
        c.change(block);
        const PersistedBlockMetadata written = PersistedBlockMetadata::of(block);
        if (!written.readsBackAsWritten())
            continue;
        const auto decoded
            = Json::decode<PersistedBlockMetadata>(Json::parse(Json::write(Json::encode(written))));
        EXPECT_EQ(decoded, written) << c.name;
        EXPECT_EQ(bitsOf(decoded), bitsOf(written)) << c.name;
    }
    EXPECT_TRUE(PersistedBlockMetadata::of(base()).readsBackAsWritten());
}

} // namespace
