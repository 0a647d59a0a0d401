// The memo keys' text equality must agree with QString's on every pair, since a wrong
// answer either splits one text into two entries or merges two texts into one.

#include "timeline/EventTextKey.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(EventTextKey, SameTextAgreesWithQStringEquality)
{
    const QString shared = QStringLiteral("Parser.cpp — Xcode");
    const QString texts[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("a"),
        QStringLiteral("A"),
        QStringLiteral("ab"),
        QStringLiteral("ba"),
        shared,
        QString(shared.constData(), shared.size()), // the same units, other storage
        QStringLiteral("Parser.cpp — Xcodf"),
        QStringLiteral("写周报 - 飞书文档"),
        QStringLiteral("写周报 - 飞书文件"),
        QString::fromUtf8("\xF0\x9F\x98\x80 tab"),
        QString::fromUtf8("\xF0\x9F\x98\x81 tab"),
    };
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            EXPECT_EQ(EventTextKey::sameText(a, b), a == b) << a.toStdString() << " | " << b.toStdString();
            EXPECT_EQ(EventTextKey::sameText(std::optional(a), std::optional(b)), a == b);
        }
        EXPECT_FALSE(EventTextKey::sameText(std::optional(a), std::nullopt));
        EXPECT_FALSE(EventTextKey::sameText(std::nullopt, std::optional(a)));
    }
    EXPECT_TRUE(EventTextKey::sameText(std::optional<QString>(), std::optional<QString>()));
}

TEST(EventTextKey, EventsAreEqualExactlyWhenEveryTextIsEqual)
{
    CapturedActivityEvent base;
    base.appName = QStringLiteral("Google Chrome");
    base.bundleId = QStringLiteral("com.google.Chrome");
    base.windowTitle = QStringLiteral("PR");
    base.browserTitle = QStringLiteral("PR · review");
    base.url = QUrl(QStringLiteral("https://github.com"));
    CapturedActivityEvent copy = base;
    copy.id = QUuid::createUuidV5(QUuid(), QStringLiteral("other")); // not a text
    copy.startedAt = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    EXPECT_TRUE(EventTextKey::equal(base, copy));
    EXPECT_EQ(EventTextKey::hash(base), EventTextKey::hash(copy));

    const std::function<void(CapturedActivityEvent&)> changes[] = {
        [](CapturedActivityEvent& e) { e.appName.reset(); },
        [](CapturedActivityEvent& e) { e.bundleId = QStringLiteral("com.google.chrome"); },
        [](CapturedActivityEvent& e) { e.windowTitle = QStringLiteral("PS"); },
        [](CapturedActivityEvent& e) { e.browserTitle = QString(); },
        [](CapturedActivityEvent& e) { e.url = QUrl(QStringLiteral("http://github.com")); },
        [](CapturedActivityEvent& e) { e.url.reset(); },
    };
    for (const auto& change : changes) {
        CapturedActivityEvent other = base;
        change(other);
        EXPECT_FALSE(EventTextKey::equal(base, other));
        EXPECT_FALSE(EventTextKey::equal(other, base));
    }
}

} // namespace
