#include "core/CapturedActivityEvent.h"
#include "core/SharedStringMap.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Map = SharedStringMap::Map;

const Map start { { "capture_source", "macos_frontmost_app" }, { "pid", "1873" }, { "privacy", "x" } };

} // namespace

// Every way of writing changes the copy written to as it changes a map of its own, and
// leaves every other copy of the same map, and the copies made from it, as they were.
TEST(SharedStringMap, AWriteChangesOnlyTheCopyWrittenTo)
{
    struct Write {
        const char* name;
        std::function<void(SharedStringMap&)> shared;
        std::function<void(Map&)> plain;
        bool needsEntries = false; // it edits an entry in place
    };
    const std::vector<Write> writes {
        { "a value set by key", [](auto& m) { m[QStringLiteral("pid")] = QStringLiteral("2"); },
            [](auto& m) { m[QStringLiteral("pid")] = QStringLiteral("2"); } },
        { "a key added by key", [](auto& m) { m[QStringLiteral("closed")] = QStringLiteral("true"); },
            [](auto& m) { m[QStringLiteral("closed")] = QStringLiteral("true"); } },
        { "a value edited through begin", [](auto& m) { m.begin()->second.append(QLatin1Char('!')); },
            [](auto& m) { m.begin()->second.append(QLatin1Char('!')); }, true },
        { "a value edited through find", [](auto& m) { m.find(QStringLiteral("privacy"))->second = QString(); },
            [](auto& m) { m.find(QStringLiteral("privacy"))->second = QString(); }, true },
        { "a key erased", [](auto& m) { m.erase(QStringLiteral("pid")); },
            [](auto& m) { m.erase(QStringLiteral("pid")); } },
        { "a missing key erased", [](auto& m) { m.erase(QStringLiteral("none")); },
            [](auto& m) { m.erase(QStringLiteral("none")); } },
        { "cleared", [](auto& m) { m.clear(); }, [](auto& m) { m.clear(); } },
        { "emplaced", [](auto& m) { m.emplace(QStringLiteral("a"), QStringLiteral("1")); },
            [](auto& m) { m.emplace(QStringLiteral("a"), QStringLiteral("1")); } },
        { "inserted", [](auto& m) { m.insert({ QStringLiteral("b"), QStringLiteral("2") }); },
            [](auto& m) { m.insert({ QStringLiteral("b"), QStringLiteral("2") }); } },
        { "inserted or assigned", [](auto& m) { m.insert_or_assign(QStringLiteral("pid"), QStringLiteral("3")); },
            [](auto& m) { m.insert_or_assign(QStringLiteral("pid"), QStringLiteral("3")); } },
        { "edited whole", [](auto& m) { m.edit() = Map { { "only", "one" } }; },
            [](auto& m) { m = Map { { "only", "one" } }; } },
    };
    for (const Write& w : writes) {
        for (const bool fromEmpty : { false, true }) {
            if (fromEmpty && w.needsEntries)
                continue;
            const Map before = fromEmpty ? Map {} : start;
            const SharedStringMap original(before);
            SharedStringMap written = original;
            const SharedStringMap other = written;
            w.shared(written);
            const SharedStringMap later = written;
            Map expected = before;
            w.plain(expected);
            const auto where = std::string(w.name) + (fromEmpty ? ", from empty" : "");
            EXPECT_EQ(written.map(), expected) << where;
            EXPECT_EQ(later.map(), expected) << where;
            EXPECT_EQ(original.map(), before) << where;
            EXPECT_EQ(other.map(), before) << where;
            EXPECT_EQ(written == original, expected == before) << where;
        }
    }
}

// Copies of one event share its metadata; an event changed through its own copy compares
// and stores as that change, and the others still store what they held.
TEST(SharedStringMap, EventCopiesCompareAndStoreTheirOwnMetadata)
{
    CapturedActivityEvent event;
    event.startedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC);
    event.metadata = start;
    const CapturedActivityEvent copy = event;
    CapturedActivityEvent changed = event;
    EXPECT_TRUE(copy.metadata.isSharedWith(event.metadata));
    changed.metadata[QStringLiteral("closed_by_transition")] = QStringLiteral("true");
    EXPECT_EQ(copy, event);
    EXPECT_NE(changed, event);
    EXPECT_EQ(Json::encode(event.metadata), Json::encode(start));
    Map expected = start;
    expected[QStringLiteral("closed_by_transition")] = QStringLiteral("true");
    EXPECT_EQ(Json::encode(changed.metadata), Json::encode(expected));
    EXPECT_EQ(CapturedActivityEvent::fromJson(Json::Reader(changed.toJson())), changed);

    // Equal maps that are not shared are equal, an empty map is equal to none.
    EXPECT_EQ(SharedStringMap(start), SharedStringMap(start));
    SharedStringMap emptied(start);
    emptied.erase(QStringLiteral("capture_source"));
    emptied.erase(QStringLiteral("pid"));
    emptied.erase(QStringLiteral("privacy"));
    EXPECT_EQ(emptied, SharedStringMap());
    EXPECT_TRUE(emptied.empty());
}
