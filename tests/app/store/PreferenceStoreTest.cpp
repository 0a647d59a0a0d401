#include "app/preferences/PreferenceSuites.h"
#include "platform/linux/LaunchAtLoginService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <limits>
#include <string>
#include <string_view>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PreferenceStoreTest, ValuesKeepTheirTypeAcrossTheFile)
{
    QTemporaryDir folder;
    const QDateTime moment = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0, 123), Qt::UTC);
    {
        PreferenceSuites suites(folder.path());
        auto& store = suites.standard();
        EXPECT_TRUE(store.setValue(QStringLiteral("flag"), true));
        EXPECT_TRUE(store.setValue(QStringLiteral("count"), std::int64_t { 3 }));
        EXPECT_TRUE(store.setValue(QStringLiteral("delay"), 0.25));
        EXPECT_TRUE(store.setValue(QStringLiteral("text"), QStringLiteral("finer")));
        EXPECT_TRUE(store.setValue(QStringLiteral("when"), moment));
        EXPECT_TRUE(store.setValue(QStringLiteral("list"), QStringList { QStringLiteral("a|b") }));
    }
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("preferences.json"))));
    PreferenceSuites reopened(folder.path());
    const auto& store = reopened.standard();
    EXPECT_EQ(store.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(store.integerValue(QStringLiteral("count")), 3);
    EXPECT_EQ(store.doubleValue(QStringLiteral("delay")), 0.25);
    EXPECT_EQ(store.stringValue(QStringLiteral("text")), QStringLiteral("finer"));
    EXPECT_EQ(store.dateValue(QStringLiteral("when")), moment);
    // Another kind gives nothing: a flag is no number and a number no text.
    EXPECT_FALSE(store.doubleValue(QStringLiteral("flag")));
    EXPECT_FALSE(store.stringValue(QStringLiteral("count")));
    EXPECT_FALSE(store.boolValue(QStringLiteral("text")));
    EXPECT_EQ(store.doubleValue(QStringLiteral("count")), 3.0);
}

// The values hold the user's own texts (the focus intention): like the database, the folder
// is 0700 and the file 0600, also where an earlier run left them wider.
TEST(PreferenceStoreTest, TheFileAndItsFolderAreTheOwnersOnly)
{
    constexpr auto ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr auto ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
    const auto modeBits = [](QFile::Permissions p) {
        return p & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                       | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    };
    for (const bool leftWide : { false, true }) {
        SCOPED_TRACE(leftWide ? "left 0755 and 0644 by an earlier run" : "made afresh");
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("config/Pallamo"));
        const QString path = folder + QStringLiteral("/preferences.json");
        if (leftWide) {
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{}");
            file.close();
            const auto wide = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
            ASSERT_TRUE(QFile::setPermissions(path, wide));
            ASSERT_TRUE(QFile::setPermissions(folder, wide | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        }
        PreferenceSuites suites(folder);
        if (leftWide) {
            // Narrowed when the store opens them, before anything is written.
            EXPECT_TRUE(suites.standard().isOpen());
            EXPECT_EQ(modeBits(QFileInfo(folder).permissions()), ownerOnlyFolder);
            EXPECT_EQ(modeBits(QFileInfo(path).permissions()), ownerOnlyFile);
        }
        ASSERT_TRUE(suites.standard().setValue(QStringLiteral("focus.currentIntention"), QStringLiteral("写完周报")));
        EXPECT_EQ(modeBits(QFileInfo(folder).permissions()), ownerOnlyFolder);
        EXPECT_EQ(modeBits(QFileInfo(path).permissions()), ownerOnlyFile);
        EXPECT_EQ(PreferenceSuites(folder).standard().stringValue(QStringLiteral("focus.currentIntention")),
            QStringLiteral("写完周报"));
    }
}

TEST(PreferenceStoreTest, AnUnreadableFileIsNeverOverwritten)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    PreferenceSuites suites(folder.path());
    auto& store = suites.standard();
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.setValue(QStringLiteral("flag"), true));
    EXPECT_EQ(store.boolValue(QStringLiteral("flag")), true); // kept for this run
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{ not json"));
}

// Another program changes the file while this one runs (an editor, a sync tool, a second
// login): the next write reads it again first. A readable file is the current preferences and the
// change goes over it, its unknown entries kept; one that cannot be read is left as it is and
// said, as at a start, until a readable one stands there again.
TEST(PreferenceStoreTest, AFileChangedFromOutsideIsReadAgainBeforeTheNextWrite)
{
    const QByteArray outside = R"({"theirs": {"type": "string", "value": "from the other login"},)"
                               R"( "newer.form": {"type": "color", "value": [1, 2]},)"
                               R"( "shared": {"type": "integer", "value": 7}})";
    struct Case {
        const char* name;
        // What stands at the path when the next write comes.
        std::function<void(const QString& path)> change;
        bool readable;
    };
    const auto replace = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            const QString other = path + QStringLiteral(".other");
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        };
    };
    const std::vector<Case> cases {
        { "replaced by a valid file", replace(outside), true },
        { "rewritten in place", [&](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             QByteArray bytes = file.readAll();
             ASSERT_TRUE(bytes.contains("\"value\":1}")) << bytes.toStdString();
             bytes.replace("\"value\":1}", "\"value\":12}");
             ASSERT_TRUE(file.seek(0));
             file.write(bytes);
         }, true },
        { "replaced by a truncated file", replace(outside.left(outside.size() / 2)), false },
        { "truncated in place", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 20)); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("preferences.json"));
        PreferenceSuites suites(folder.path());
        PreferenceStore& store = suites.standard();
        ASSERT_TRUE(store.setValue(QStringLiteral("shared"), std::int64_t { 1 }));
        ASSERT_TRUE(store.setValue(QStringLiteral("mine"), QStringLiteral("before")));
        std::vector<QString> announced;
        QObject context;
        QObject::connect(&store, &PreferenceStore::changed, &context, [&](const QString& key) { announced.push_back(key); });
        int problemsSaid = 0;
        QObject::connect(&store, &PreferenceStore::fileProblemChanged, &context, [&] { ++problemsSaid; });

        c.change(path);
        const QByteArray left = bytesOf(path);
        const bool written = store.setValue(QStringLiteral("mine"), QStringLiteral("after"));

        if (c.readable) {
            EXPECT_TRUE(written);
            EXPECT_TRUE(store.isOpen());
            EXPECT_FALSE(store.problem());
            PreferenceSuites reopened(folder.path());
            const PreferenceStore& read = reopened.standard();
            EXPECT_EQ(read.stringValue(QStringLiteral("mine")), QStringLiteral("after"));
            if (left.contains("theirs")) {
                EXPECT_EQ(read.stringValue(QStringLiteral("theirs")), QStringLiteral("from the other login"));
                EXPECT_EQ(read.integerValue(QStringLiteral("shared")), 7);
                EXPECT_TRUE(bytesOf(path).contains(R"("newer.form": {"type": "color", "value": [1, 2]})"))
                    << bytesOf(path).toStdString();
                EXPECT_EQ(store.stringValue(QStringLiteral("theirs")), QStringLiteral("from the other login"));
                EXPECT_NE(std::find(announced.begin(), announced.end(), QStringLiteral("theirs")), announced.end());
            } else {
                EXPECT_EQ(read.integerValue(QStringLiteral("shared")), 12) << "the change made outside is kept";
            }
            EXPECT_NE(std::find(announced.begin(), announced.end(), QStringLiteral("shared")), announced.end());
            EXPECT_EQ(problemsSaid, 0);
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(store.isOpen());
        EXPECT_EQ(store.problem(), PreferenceFileProblem::damaged);
        EXPECT_EQ(problemsSaid, 1) << "the status hears it";
        EXPECT_EQ(bytesOf(path), left) << "a file that cannot be read is left as it is";
        EXPECT_EQ(store.stringValue(QStringLiteral("mine")), QStringLiteral("after")) << "kept for this run";
        EXPECT_FALSE(store.setValue(QStringLiteral("mine"), QStringLiteral("again")));
        EXPECT_EQ(bytesOf(path), left);

        // A readable file put back: written again, over what it holds.
        replace(outside)(path);
        EXPECT_TRUE(store.setValue(QStringLiteral("mine"), QStringLiteral("mended")));
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.problem());
        EXPECT_EQ(problemsSaid, 2);
        PreferenceSuites reopened(folder.path());
        EXPECT_EQ(reopened.standard().stringValue(QStringLiteral("mine")), QStringLiteral("mended"));
        EXPECT_EQ(reopened.standard().stringValue(QStringLiteral("theirs")), QStringLiteral("from the other login"));
    }
}

// The file this store wrote itself, or removed meanwhile, is not read again: nothing of memory
// is lost.
TEST(PreferenceStoreTest, ItsOwnWritesAndARemovedFileAreNotChangesFromOutside)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    PreferenceSuites suites(folder.path());
    PreferenceStore& store = suites.standard();
    for (int n = 0; n < 5; ++n)
        ASSERT_TRUE(store.setValue(QStringLiteral("count"), std::int64_t { n }));
    ASSERT_TRUE(store.setValue(QStringLiteral("kept"), true));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(store.setValue(QStringLiteral("after"), true));
    PreferenceSuites reopened(folder.path());
    EXPECT_EQ(reopened.standard().integerValue(QStringLiteral("count")), 4);
    EXPECT_EQ(reopened.standard().boolValue(QStringLiteral("kept")), true);
    EXPECT_EQ(reopened.standard().boolValue(QStringLiteral("after")), true);
}

TEST(PreferenceStoreTest, NamedSuitesHaveFilesOfTheirOwnAndUnusableOnesAreRefused)
{
    QTemporaryDir folder;
    PreferenceSuites suites(folder.path());
    auto* handoff = suites.suite(QStringLiteral("PallamoDailyHandoffReturn"));
    ASSERT_NE(handoff, nullptr);
    handoff->setValue(QStringLiteral("collapsedReturnKeys"), QStringList { QStringLiteral("x") });
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("PallamoDailyHandoffReturn.json"))));
    EXPECT_FALSE(suites.standard().contains(QStringLiteral("collapsedReturnKeys")));
    EXPECT_EQ(suites.suite(QStringLiteral("../escape")), nullptr);
    EXPECT_EQ(suites.suite(QString()), nullptr);
}

TEST(PreferenceStoreTest, EntriesOfAnUnknownFormAreSkippedAndTheRestRead)
{
    QTemporaryDir folder;
    {
        QFile file(folder.filePath(QStringLiteral("preferences.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"a": {"type": "bool", "value": true}, "b": {"type": "integer", "value": 1.5}, "c": 3})");
    }
    PreferenceSuites suites(folder.path());
    EXPECT_EQ(suites.standard().boolValue(QStringLiteral("a")), true);
    EXPECT_FALSE(suites.standard().contains(QStringLiteral("b")));
    EXPECT_FALSE(suites.standard().contains(QStringLiteral("c")));
}

// Entries this version does not read (a newer form, numbers it cannot hold, bare values) go
// back to the file exactly as they were when another key changes; a number is never changed.
TEST(PreferenceStoreTest, EntriesItDoesNotReadSurviveAWriteByteForByte)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    const std::vector<std::pair<QByteArray, QByteArray>> unread {
        { R"("newer.color")", R"({"type": "color", "value": {"r": 1, "g": 0.50,   "b": [1e-3, "x\"y"]}})" },
        { R"("huge")", R"({"type":"integer","value":1e308})" },
        { R"("beyond")", R"({"type": "integer", "value": 12345678901234567890})" },
        { R"("half")", R"({"type": "integer", "value": 1.5})" },
        { R"("bare")", R"(3)" },
        { R"("text\u00e9")", R"("plain")" },
    };
    QByteArray text = "{\n  \"kept\": {\"type\": \"bool\", \"value\": true}";
    for (const auto& [key, value] : unread)
        text += ",\n  " + key + ":   " + value;
    text += "\n}\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    {
        PreferenceSuites suites(folder.path());
        auto& store = suites.standard();
        ASSERT_TRUE(store.isOpen());
        EXPECT_EQ(store.boolValue(QStringLiteral("kept")), true);
        EXPECT_FALSE(store.contains(QStringLiteral("huge"))) << "a number it cannot hold is refused";
        EXPECT_FALSE(store.integerValue(QStringLiteral("huge")));
        EXPECT_TRUE(store.setValue(QStringLiteral("count"), std::int64_t { 9007199254740993 }));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    for (const auto& [key, value] : unread)
        EXPECT_TRUE(written.contains(key + ":   " + value)) << key.toStdString() << " in " << written.toStdString();
    PreferenceSuites reopened(folder.path());
    EXPECT_EQ(reopened.standard().integerValue(QStringLiteral("count")), 9007199254740993);
    EXPECT_EQ(reopened.standard().boolValue(QStringLiteral("kept")), true);

    // A key of an unread form set anew takes the new value; removed, it is gone.
    EXPECT_TRUE(reopened.standard().setValue(QStringLiteral("bare"), QStringLiteral("now a text")));
    EXPECT_TRUE(reopened.standard().remove(QStringLiteral("huge")));
    PreferenceSuites third(folder.path());
    EXPECT_EQ(third.standard().stringValue(QStringLiteral("bare")), QStringLiteral("now a text"));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_FALSE(again.readAll().contains("1e308"));
}

// A number read as an integer is one the 64-bit integer holds: 2^63 and beyond, fractions and
// numbers past the double's range are refused, from an integer entry as from a double one.
TEST(PreferenceStoreTest, IntegersBeyondTheSixtyFourBitRangeAreRefused)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* type;
        const char* number;
        std::optional<std::int64_t> integer;
    };
    const std::vector<Case> cases {
        { "double", "9223372036854775808", std::nullopt }, // 2^63
        { "double", "9223372036854774784", 9223372036854774784 }, // the largest double below 2^63
        { "double", "-9223372036854775808", lowest },
        { "double", "-9223372036854777856", std::nullopt }, // the next double below -2^63
        { "double", "1e308", std::nullopt },
        { "double", "-1e308", std::nullopt },
        { "double", "2.5", std::nullopt },
        { "double", "-3", -3 },
        { "integer", "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "integer", "9223372036854775808", std::nullopt },
        { "integer", "-9223372036854775808", lowest },
        { "integer", "1e308", std::nullopt },
        { "integer", "-1e308", std::nullopt },
    };
    QTemporaryDir folder;
    QByteArray text = "{";
    for (size_t i = 0; i < cases.size(); ++i)
        text += (i ? ", \"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\": {\"type\": \"" + cases[i].type
            + "\", \"value\": " + cases[i].number + "}";
    text += "}";
    {
        QFile file(folder.filePath(QStringLiteral("preferences.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    PreferenceSuites suites(folder.path());
    const auto& store = suites.standard();
    ASSERT_TRUE(store.isOpen()) << text.toStdString();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].type) + " " + cases[i].number);
        const QString key = QStringLiteral("k%1").arg(i);
        EXPECT_EQ(store.integerValue(key), cases[i].integer);
        // A double entry stays readable as the number it is.
        if (std::string_view(cases[i].type) == "double")
            EXPECT_EQ(store.doubleValue(key), std::stod(cases[i].number));
    }
}

// A file past the bound is not read (each change would pause the window) and never replaced.
TEST(PreferenceStoreTest, AFileTooLargeIsNotReadAndKept)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    QByteArray text = "{\"pad\": \"" + QByteArray(4 * 1024 * 1024, 'x') + "\"}";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    PreferenceSuites suites(folder.path());
    EXPECT_FALSE(suites.standard().isOpen());
    EXPECT_FALSE(suites.standard().setValue(QStringLiteral("flag"), true));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), text.size());
}

TEST(LaunchAtLoginServiceTest, StatusFollowsTheAutostartEntry)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("autostart"));
    XdgAutostartLaunchAtLoginService service(folder, QStringLiteral("/opt/Pallamo Apps/pallamo"));
    EXPECT_EQ(service.status(), LaunchAtLoginStatus::disabled); // folder made at registration
    service.registerItem();
    EXPECT_EQ(service.status(), LaunchAtLoginStatus::enabled);
    QFile entry(service.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray contents = entry.readAll();
    EXPECT_TRUE(contents.contains("Exec=\"/opt/Pallamo Apps/pallamo\"\n")) << contents.toStdString();
    entry.close();
    service.unregisterItem();
    EXPECT_EQ(service.status(), LaunchAtLoginStatus::disabled);
    service.unregisterItem(); // nothing to remove
}

TEST(LaunchAtLoginServiceTest, ExecLineQuotesCharactersThatWouldChangeTheCommand)
{
    QTemporaryDir home;
    XdgAutostartLaunchAtLoginService service(home.filePath(QStringLiteral("autostart")), QStringLiteral("/tmp/a\"b$c%d"));
    service.registerItem();
    QFile entry(service.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/tmp/a\\\\\"b\\\\$c%%d\"\n"));
}

} // namespace
