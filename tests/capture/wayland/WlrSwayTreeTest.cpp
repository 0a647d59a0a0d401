#include "TestBuildPaths.h"
#include "platform/linux/wayland/SwayIpc.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The fixture is a tree as sway 1.7 gives it (two tiled windows in a split container on
// workspace 1, an Xwayland window floating on workspace 2) with no node focused.
QJsonObject fixtureTree()
{
    QFile file(QStringLiteral(PALLAMO_TEST_SOURCES "/capture/wayland/fixtures/sway-tree.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool focusNode(QJsonObject& node, int id)
{
    if (node.value(QLatin1String("id")).toInt() == id) {
        node.insert(QLatin1String("focused"), true);
        return true;
    }
    for (const QLatin1String key : { QLatin1String("nodes"), QLatin1String("floating_nodes") }) {
        QJsonArray children = node.value(key).toArray();
        for (qsizetype i = 0; i < children.size(); ++i) {
            QJsonObject child = children.at(i).toObject();
            if (focusNode(child, id)) {
                children.replace(i, child);
                node.insert(key, children);
                return true;
            }
        }
    }
    return false;
}

QByteArray treeFocusing(int id)
{
    QJsonObject tree = fixtureTree();
    EXPECT_TRUE(focusNode(tree, id)) << "no node " << id << " in the fixture";
    return QJsonDocument(tree).toJson(QJsonDocument::Compact);
}

TEST(WlrSwayTreeTest, FindsTheFocusedWindowWhereverItSits)
{
    SwayWindow editor;
    editor.processIdentifier = 20202;
    editor.title = QStringLiteral("notes.txt - Editor");
    editor.appId = QStringLiteral("org.example.Editor");
    editor.shell = QStringLiteral("xdg_shell");

    SwayWindow x11;
    x11.processIdentifier = 30303;
    x11.title = QStringLiteral("X Probe");
    x11.shell = QStringLiteral("xwayland");
    x11.x11Class = QStringLiteral("XProbe");
    x11.x11Instance = QStringLiteral("xprobe");
    x11.x11Window = 6291457;

    struct Case {
        const char* name;
        int focused;
        std::optional<SwayWindow> expected;
    };
    const std::vector<Case> cases {
        { "a tiled window inside a split container", 6, editor },
        { "a floating Xwayland window", 9, x11 },
        { "the focus on an empty workspace", 8, std::nullopt },
        { "the focus on a split container", 7, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwayIpc::focusedWindowInTree(treeFocusing(c.focused)), c.expected) << c.name;

    EXPECT_EQ(x11.toplevelAppId(), QStringLiteral("XProbe"))
        << "the protocol names Xwayland windows by class";
    EXPECT_EQ(editor.toplevelAppId(), QStringLiteral("org.example.Editor"));
}

TEST(WlrSwayTreeTest, BadAnswersGiveNoWindow)
{
    const std::vector<std::pair<const char*, QByteArray>> cases {
        { "no focused node", QJsonDocument(fixtureTree()).toJson() },
        { "cut short", treeFocusing(6).left(500) },
        { "not JSON", QByteArray("i3-ipc") },
        { "an array", QByteArray(R"([{"focused": true, "type": "con", "pid": 5, "app_id": "a"}])") },
        { "empty", QByteArray() },
    };
    for (const auto& [name, json] : cases)
        EXPECT_EQ(SwayIpc::focusedWindowInTree(json), std::nullopt) << name;

    // Odd field types are dropped one by one rather than believed.
    const std::optional<SwayWindow> odd = SwayIpc::focusedWindowInTree(
        R"({"type": "root", "nodes": [{"type": "con", "focused": true, "pid": -4, "app_id": 7, "name": "T", "shell": "xwayland", "window": 1.5, "window_properties": {"class": "C"}}]})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->processIdentifier, std::nullopt);
    EXPECT_EQ(odd->appId, QString());
    EXPECT_EQ(odd->x11Window, std::nullopt);
    EXPECT_EQ(odd->x11Class, QStringLiteral("C"));
}

TEST(WlrSwayTreeTest, FramesMessagesTheWayI3Does)
{
    const QByteArray framed = SwayIpc::frame(SwayIpc::getTree, QByteArray("{}"));
    ASSERT_EQ(framed.size(), SwayIpc::headerBytes + 2);
    EXPECT_TRUE(framed.startsWith("i3-ipc"));
    const auto header = SwayIpc::parseHeader(framed.left(SwayIpc::headerBytes));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->first, 2u);
    EXPECT_EQ(header->second, SwayIpc::getTree);
    EXPECT_EQ(framed.mid(SwayIpc::headerBytes), QByteArray("{}"));

    QByteArray wrongMagic = framed.left(SwayIpc::headerBytes);
    wrongMagic[0] = 'x';
    EXPECT_EQ(SwayIpc::parseHeader(wrongMagic), std::nullopt);
    EXPECT_EQ(SwayIpc::parseHeader(framed.left(SwayIpc::headerBytes - 1)), std::nullopt);
}

TEST(WlrSwayTreeTest, NamesTheSocketOfARestartedSway)
{
    EXPECT_EQ(SwayIpc::socketForProcess(QStringLiteral("/run/user/1000/sway-ipc.1000.4242.sock"), 977),
        QStringLiteral("/run/user/1000/sway-ipc.1000.977.sock"));
    EXPECT_EQ(SwayIpc::socketForProcess(QStringLiteral("/run/user/1000/other.sock"), 977), QString());
    EXPECT_EQ(
        SwayIpc::socketForProcess(QStringLiteral("/run/user/1000/sway-ipc.1000.x.sock"), 977), QString());
}

} // namespace
