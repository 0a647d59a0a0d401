#include "core/Json.h"
#include "core/StableID.h"

#include <gtest/gtest.h>

namespace {

QString text(const QUuid& id)
{
    return Json::uuidText(id);
}

TEST(StableID, Fnv1a64KnownValues)
{
    EXPECT_EQ(StableID::fnv1a64(QString()), 0xCBF29CE484222325ULL);
    EXPECT_EQ(StableID::fnv1a64(QStringLiteral("a")), 0xAF63DC4C8601EC8CULL);
    EXPECT_EQ(StableID::fnv1a64(QStringLiteral("demo|a|b")), 0x517C30683FF64C13ULL);
    EXPECT_EQ(StableID::fnv1a64(QStringLiteral("Pallamo|demo|a|b")), 0xACEB3EECF7DFB1FDULL);
}

TEST(StableID, WorkedExamples)
{
    EXPECT_EQ(text(StableID::uuid(QStringLiteral("demo"), { QStringLiteral("a"), QStringLiteral("b") })),
        QStringLiteral("517C3068-3FF6-5C13-ACEB-3EECF7DFB1FD"));
    EXPECT_EQ(text(StableID::uuid(QString(), {})), QStringLiteral("CBF29CE4-8422-5325-9F1A-A1B84EFCA957"));
}

TEST(StableID, SeparatorIsNotEscaped)
{
    EXPECT_EQ(StableID::uuid(QStringLiteral("a"), { QStringLiteral("b|c") }),
        StableID::uuid(QStringLiteral("a|b"), { QStringLiteral("c") }));
}

TEST(StableID, EmptyPartStillAddsSeparator)
{
    EXPECT_NE(StableID::uuid(QStringLiteral("a"), { QStringLiteral("b"), QString() }),
        StableID::uuid(QStringLiteral("a"), { QStringLiteral("b") }));
}

TEST(StableID, ChineseHashesUtf8AndNormalizationMatters)
{
    const QString composed = QStringLiteral("é写");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(composed, decomposed);
    EXPECT_NE(StableID::uuid(QStringLiteral("ns"), { composed }), StableID::uuid(QStringLiteral("ns"), { decomposed }));
    // Each CJK character feeds its three UTF-8 bytes.
    EXPECT_EQ(StableID::fnv1a64(QStringLiteral("写")), StableID::fnv1a64(QByteArray("\xE5\x86\x99")));
}

TEST(StableID, ReferenceIdentifiers)
{
    // Computed independently from the published FNV-1a 64 over UTF-8 bytes.
    struct Case {
        const char* ns;
        QStringList parts;
        const char* expected;
    };
    const Case cases[] {
        { "title-evidence", { QStringLiteral("写作") }, "38200F49-88E9-51C4-9420-06082690AD42" },
        { "personal-app-category", { QStringLiteral("app"), QStringLiteral("微信") },
            "17BB6E70-4665-5392-8CEC-814EC49551F0" },
        { "a", { QStringLiteral("b"), QString() }, "0E4DF783-F898-5DFE-B1C2-743D618BA43C" },
        { "a", { QStringLiteral("b") }, "E726B119-0547-5F76-8BAF-551CFA56D4A8" },
        { "ns", { QStringLiteral("é") }, "D9396D88-EAEF-5DFA-96B5-EF42CF68F33C" },
        { "ns", { QStringLiteral("e\u0301") }, "942E00A4-1D41-5312-B763-8589640745CC" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(StableID::uuid(QString::fromUtf8(c.ns), c.parts)), QString::fromUtf8(c.expected))
            << c.ns << "|" << c.parts.join(QLatin1Char('|')).toStdString();
}

// The identifier over the joined text's UTF-8, hashed in one piece, as stored identifiers
// were first made.
QUuid joinedIdentifier(const QString& ns, const QStringList& parts)
{
    QByteArray joined = ns.toUtf8();
    for (const QString& part : parts)
        joined += '|' + part.toUtf8();
    const std::uint64_t first = StableID::fnv1a64(joined);
    const std::uint64_t second = StableID::fnv1a64("Pallamo|" + joined);
    QByteArray bytes(16, 0);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<char>(first >> (56 - 8 * i));
        bytes[8 + i] = static_cast<char>(second >> (56 - 8 * i));
    }
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes);
}

// Built part by part, the identifier must equal the joined text's for every kind of text:
// past the hasher's buffer, ASCII running into CJK, lone surrogates, Latin-1 beyond ASCII.
TEST(StableID, HasherGivesTheJoinedTextsIdentifier)
{
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
    const QStringList texts { QString(), QStringLiteral("a"), QString(130, QLatin1Char('k')),
        QString(63, QLatin1Char('k')) + QStringLiteral("写周报 - 飞书文档"), QStringLiteral("😀 emoji"), lone,
        QStringLiteral("e\u0301") };
    for (const QString& ns : { QStringLiteral("normalized-focus-activity-span"), QStringLiteral("写"), lone }) {
        for (const QString& a : texts) {
            for (const QString& b : texts) {
                StableID::Hasher hasher(ns);
                hasher.add(a).add(b);
                EXPECT_EQ(hasher.uuid(), joinedIdentifier(ns, { a, b })) << a.toStdString() << " / " << b.toStdString();
                EXPECT_EQ(StableID::uuid(ns, { a, b }), joinedIdentifier(ns, { a, b }));
            }
        }
    }
    StableID::Hasher latin(QStringLiteral("ns"));
    latin.add(QLatin1StringView("caf\xe9")).add(QLatin1StringView("idle"));
    EXPECT_EQ(latin.uuid(), joinedIdentifier(QStringLiteral("ns"), { QStringLiteral("café"), QStringLiteral("idle") }));
    for (const QUuid& id : { QUuid(), QUuid::fromString(QStringLiteral("{0123abcd-4567-89ef-fedc-ba9876543210}")),
             QUuid(0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF) }) {
        StableID::Hasher byText(QStringLiteral("ns"));
        byText.addUuid(id);
        EXPECT_EQ(byText.uuid(), joinedIdentifier(QStringLiteral("ns"), { Json::uuidText(id) })) << Json::uuidText(id).toStdString();
    }
    for (const qint64 ms : { qint64(0), qint64(-1500), qint64(1740816930005) }) {
        StableID::Hasher seconds(QStringLiteral("ns"));
        seconds.addSeconds(ms);
        EXPECT_EQ(seconds.uuid(),
            joinedIdentifier(QStringLiteral("ns"), { StableID::secondsText(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)) }))
            << ms;
    }
}

TEST(StableID, VersionAndVariantAlwaysMarked)
{
    for (int i = 0; i < 200; ++i) {
        const QString id = text(StableID::uuid(QStringLiteral("time-block-draft"), { QString::number(i) }));
        EXPECT_EQ(id.at(14), QLatin1Char('5')) << id.toStdString();
        EXPECT_TRUE(QStringLiteral("89AB").contains(id.at(19))) << id.toStdString();
    }
}

TEST(StableID, SecondsTextHasThreeDecimals)
{
    EXPECT_EQ(StableID::secondsText(QDateTime::fromMSecsSinceEpoch(1740816930123)), QStringLiteral("1740816930.123"));
    EXPECT_EQ(StableID::secondsText(QDateTime::fromMSecsSinceEpoch(0)), QStringLiteral("0.000"));
}

// The text is part of stored identifiers: it must stay what printf's "%.3f" of the seconds
// gives, before 1970 and far ahead too.
TEST(StableID, SecondsTextIsThePrintedSecondsForEveryMillisecond)
{
    for (const qint64 ms : { qint64(1), qint64(999), qint64(1000), qint64(-1), qint64(-999), qint64(-1000),
             qint64(-1500), qint64(1740816930005), qint64(-62135596800000), qint64(253402300799999) }) {
        EXPECT_EQ(StableID::secondsText(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)),
            QString::asprintf("%.3f", static_cast<double>(ms) / 1000.0))
            << ms;
    }
}

TEST(StableID, IdentifierTextIsQtsTextInUpperCase)
{
    for (const QUuid& id : { QUuid(), QUuid::fromString(QStringLiteral("{0123abcd-4567-89ef-fedc-ba9876543210}")),
             QUuid(0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF),
             StableID::uuid(QStringLiteral("ns"), { QStringLiteral("a") }) }) {
        EXPECT_EQ(Json::uuidText(id), id.toString(QUuid::WithoutBraces).toUpper());
    }
}

} // namespace
