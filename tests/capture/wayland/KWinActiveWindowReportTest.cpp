#include "platform/linux/wayland/KWinActiveWindowReport.h"

#include <gtest/gtest.h>

namespace {

const QString kwin = QStringLiteral(":1.7");

QVariantList report(const QString& caption, const QString& resourceClass, const QString& resourceName,
    const QString& desktopFileName, QVariant pid, QVariant windowId, bool application = true)
{
    return { caption, resourceClass, resourceName, desktopFileName, pid, windowId, application };
}

QVariantList waylandReport(const QString& caption = QStringLiteral("Report.odt - LibreOffice"))
{
    return report(caption, QStringLiteral("org.kde.dolphin"), QStringLiteral("dolphin"),
        QStringLiteral("org.kde.dolphin"), 4242, 0);
}

class KWinReceiverTest : public ::testing::Test {
protected:
    void SetUp() override { receiver.setTrustedSender(kwin); }

    KWinActiveWindowReceiver receiver;
};

TEST_F(KWinReceiverTest, AWaylandWindowCarriesItsCompositorPidAndNames)
{
    ASSERT_EQ(receiver.take(kwin, QStringLiteral("Report"), waylandReport()),
        KWinActiveWindowReceiver::Outcome::accepted);
    ASSERT_TRUE(receiver.hasReport());
    ASSERT_TRUE(receiver.frontWindow());
    WaylandFrontWindow expected;
    expected.title = QStringLiteral("Report.odt - LibreOffice");
    expected.appId = QStringLiteral("org.kde.dolphin");
    expected.instance = QStringLiteral("dolphin");
    expected.desktopEntryId = QStringLiteral("org.kde.dolphin");
    expected.processIdentifier = 4242;
    EXPECT_EQ(*receiver.frontWindow(), expected);
}

TEST_F(KWinReceiverTest, AnXwaylandWindowIsNamedByItsX11WindowSoTheServerGivesTheHostPid)
{
    // The script's pid (2, from inside a sandbox) stays only as the fallback.
    ASSERT_EQ(receiver.take(kwin, QStringLiteral("Report"),
                  report(QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("xterm"), {}, 2,
                      4194310)),
        KWinActiveWindowReceiver::Outcome::accepted);
    ASSERT_TRUE(receiver.frontWindow());
    EXPECT_EQ(receiver.frontWindow()->x11Window, std::optional<quint32>(4194310));
    EXPECT_EQ(receiver.frontWindow()->processIdentifier, std::optional<qint64>(2));
    EXPECT_EQ(receiver.frontWindow()->appId, QStringLiteral("XTerm"));

    // Past 2^31 a JavaScript number reaches D-Bus as a double.
    ASSERT_EQ(receiver.take(kwin, QStringLiteral("Report"),
                  report(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("x"), {}, 0, 3221225473.0)),
        KWinActiveWindowReceiver::Outcome::accepted);
    EXPECT_EQ(receiver.frontWindow()->x11Window, std::optional<quint32>(3221225473u));
    EXPECT_EQ(receiver.frontWindow()->processIdentifier, std::nullopt);
}

TEST_F(KWinReceiverTest, OnlyTheCurrentOwnerOfKWinsNameIsHeard)
{
    ASSERT_EQ(receiver.take(kwin, QStringLiteral("Report"), waylandReport()),
        KWinActiveWindowReceiver::Outcome::accepted);
    const std::optional<WaylandFrontWindow> before = receiver.frontWindow();

    EXPECT_EQ(receiver.take(QStringLiteral(":1.99"), QStringLiteral("Report"),
                  waylandReport(QStringLiteral("Planted"))),
        KWinActiveWindowReceiver::Outcome::ignoredSender);
    EXPECT_EQ(receiver.take(QStringLiteral(":1.99"), QStringLiteral("ReportNone"), {}),
        KWinActiveWindowReceiver::Outcome::ignoredSender);
    // A well-known name is never a sender; only the unique name is compared.
    EXPECT_EQ(receiver.take(QStringLiteral("org.kde.KWin"), QStringLiteral("ReportNone"), {}),
        KWinActiveWindowReceiver::Outcome::ignoredSender);
    EXPECT_EQ(receiver.frontWindow(), before);

    // A new KWin takes the name: the old one is not heard any more.
    receiver.setTrustedSender(QStringLiteral(":1.30"));
    EXPECT_EQ(receiver.take(kwin, QStringLiteral("ReportNone"), {}),
        KWinActiveWindowReceiver::Outcome::ignoredSender);
    EXPECT_EQ(receiver.frontWindow(), before);

    // Nobody owns the name: nobody is heard.
    receiver.setTrustedSender({});
    EXPECT_EQ(receiver.take({}, QStringLiteral("ReportNone"), {}),
        KWinActiveWindowReceiver::Outcome::ignoredSender);
}

TEST_F(KWinReceiverTest, NoActiveWindowAndTheShellsOwnWindowsAreNoFrontWindow)
{
    ASSERT_EQ(receiver.take(kwin, QStringLiteral("Report"), waylandReport()),
        KWinActiveWindowReceiver::Outcome::accepted);
    ASSERT_EQ(
        receiver.take(kwin, QStringLiteral("ReportNone"), {}), KWinActiveWindowReceiver::Outcome::accepted);
    EXPECT_TRUE(receiver.hasReport());
    EXPECT_EQ(receiver.frontWindow(), std::nullopt);

    ASSERT_EQ(receiver.take(kwin, QStringLiteral("Report"), waylandReport()),
        KWinActiveWindowReceiver::Outcome::accepted);
    // Plasma's desktop or a panel took the focus.
    ASSERT_EQ(receiver.take(kwin, QStringLiteral("Report"),
                  report(QStringLiteral("Desktop @ QRect(0,0 1280x720)"), QStringLiteral("plasmashell"),
                      QStringLiteral("plasmashell"), QStringLiteral("org.kde.plasmashell"), 900, 0, false)),
        KWinActiveWindowReceiver::Outcome::accepted);
    EXPECT_EQ(receiver.frontWindow(), std::nullopt);

    receiver.take(kwin, QStringLiteral("Report"), waylandReport());
    receiver.forget();
    EXPECT_FALSE(receiver.hasReport());
    EXPECT_EQ(receiver.frontWindow(), std::nullopt);
}

TEST_F(KWinReceiverTest, MalformedCallsChangeNothing)
{
    ASSERT_EQ(receiver.take(kwin, QStringLiteral("Report"), waylandReport()),
        KWinActiveWindowReceiver::Outcome::accepted);
    const std::optional<WaylandFrontWindow> before = receiver.frontWindow();
    const QString s = QStringLiteral("s");
    const struct {
        const char* name;
        QString member;
        QVariantList arguments;
    } cases[] = {
        { "unknown method", QStringLiteral("Quit"), {} },
        { "too few arguments", QStringLiteral("Report"), { s, s, s, s, 1, 0 } },
        { "too many arguments", QStringLiteral("Report"), report(s, s, s, s, 1, 0) << 1 },
        { "pid as text", QStringLiteral("Report"), report(s, s, s, s, QStringLiteral("4242"), 0) },
        { "negative pid", QStringLiteral("Report"), report(s, s, s, s, -1, 0) },
        { "fractional window", QStringLiteral("Report"), report(s, s, s, s, 1, 2.5) },
        { "caption as number", QStringLiteral("Report"), { 7, s, s, s, 1, 0, true } },
        { "flag as number", QStringLiteral("Report"), { s, s, s, s, 1, 0, 1 } },
        { "arguments to no window", QStringLiteral("ReportNone"), { s } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(receiver.take(kwin, c.member, c.arguments), KWinActiveWindowReceiver::Outcome::malformed)
            << c.name;
        EXPECT_EQ(receiver.frontWindow(), before) << c.name;
    }
}

TEST(KWinCaptionTest, TheDuplicateNumberIsStrippedAndNothingElse)
{
    const struct {
        QString caption;
        QString title;
    } cases[] = {
        { QStringLiteral("Konsole <2>"), QStringLiteral("Konsole") },
        { QStringLiteral("~ : bash <13>\u200e"), QStringLiteral("~ : bash") },
        { QStringLiteral("Konsole"), QStringLiteral("Konsole") },
        { QStringLiteral("vector<2>"), QStringLiteral("vector<2>") },
        { QStringLiteral("Inbox <2> unread"), QStringLiteral("Inbox <2> unread") },
        { QStringLiteral("Mail from <me@example.org>"), QStringLiteral("Mail from <me@example.org>") },
        { QStringLiteral("Step <2> <3>"), QStringLiteral("Step <2>") },
        { QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KWinActiveWindowReceiver::withoutDuplicateSuffix(c.caption), c.title)
            << qPrintable(c.caption);
}

TEST(KWinScriptTextTest, OnlyAUniqueBusNameIsWrittenIntoTheScript)
{
    const QString scriptTemplate = QStringLiteral("var service = \"@PALLAMO_SERVICE@\";");
    EXPECT_EQ(KWinScriptText::withService(scriptTemplate, QStringLiteral(":1.42")),
        std::optional<QString>(QStringLiteral("var service = \":1.42\";")));
    EXPECT_TRUE(KWinScriptText::isUniqueBusName(QStringLiteral(":1.2.3")));
    EXPECT_TRUE(KWinScriptText::isUniqueBusName(QStringLiteral(":a-b.c_d")));

    const QString refused[] = {
        QString(),
        QStringLiteral("org.kde.KWin"),
        QStringLiteral(":1"),
        QStringLiteral(":1."),
        QStringLiteral(":1..2"),
        QStringLiteral(":.1"),
        QStringLiteral(":1.2\"; callDBus(\"x\"); \""),
        QStringLiteral(":1.2\n"),
        QStringLiteral(":1.2 3"),
        QStringLiteral(":1.2\\"),
        QStringLiteral(":1.\u00e9"),
        QStringLiteral(":1.") + QString(254, QLatin1Char('9')),
    };
    for (const QString& name : refused) {
        EXPECT_FALSE(KWinScriptText::isUniqueBusName(name)) << qPrintable(name);
        EXPECT_EQ(KWinScriptText::withService(scriptTemplate, name), std::nullopt) << qPrintable(name);
    }
    EXPECT_EQ(KWinScriptText::withService(QStringLiteral("var service = \"\";"), QStringLiteral(":1.42")),
        std::nullopt);
}

TEST(KWinScriptTextTest, TheEmbeddedScriptCallsTheReceiverBack)
{
    const std::optional<QString> script = KWinScriptText::activeWindowScript(QStringLiteral(":1.42"));
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->contains(QStringLiteral("var service = \":1.42\";")));
    EXPECT_FALSE(script->contains(QStringLiteral("@PALLAMO_SERVICE@")));
    EXPECT_TRUE(script->contains(QLatin1Char('"') + KWinActiveWindowReceiver::objectPath + QLatin1Char('"')));
    EXPECT_TRUE(
        script->contains(QLatin1Char('"') + KWinActiveWindowReceiver::interfaceName + QLatin1Char('"')));
    EXPECT_EQ(KWinScriptText::activeWindowScript(QStringLiteral("org.example.Other")), std::nullopt);
}

} // namespace
