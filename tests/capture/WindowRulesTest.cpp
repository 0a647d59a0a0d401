#include "capture/ForegroundWindowSelection.h"
#include "capture/WindowTitleResolver.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* name;
    std::optional<QString> coreGraphics;
    std::optional<QString> accessibility;
    std::optional<ResolvedWindowTitle> expected;
};

TEST(WindowTitleResolverTest, PicksTheFirstNonBlankTitle)
{
    const std::vector<TitleCase> cases {
        { "list title wins", QStringLiteral("Inbox"), QStringLiteral("Other"),
            ResolvedWindowTitle { QStringLiteral("Inbox"), WindowTitleSource::coreGraphics } },
        { "list title is trimmed", QStringLiteral("  Inbox \n"), std::nullopt,
            ResolvedWindowTitle { QStringLiteral("Inbox"), WindowTitleSource::coreGraphics } },
        { "blank list title falls back", QStringLiteral(" \n\t "), QStringLiteral(" Notes "),
            ResolvedWindowTitle { QStringLiteral("Notes"), WindowTitleSource::accessibility } },
        { "missing list title falls back", std::nullopt, QStringLiteral("Notes"),
            ResolvedWindowTitle { QStringLiteral("Notes"), WindowTitleSource::accessibility } },
        { "both blank", QStringLiteral(" "), QStringLiteral("\n"), std::nullopt },
        { "both missing", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(WindowTitleResolver::resolve(c.coreGraphics, c.accessibility), c.expected) << c.name;
}

WindowListEntry window(quint32 id, qint64 pid, double width, double height, qint64 layer = 0)
{
    return WindowListEntry { id, pid, layer, width, height };
}

struct SelectionCase {
    const char* name;
    std::vector<WindowListEntry> list;
    std::optional<quint32> expected;
    std::optional<quint32> focused = std::nullopt; // the window the desktop names as focused
};

TEST(ForegroundWindowSelectionTest, SelectsTheFocusedElseTheLargestOrdinaryWindowOfTheProcess)
{
    constexpr qint64 pid = 42;
    WindowListEntry noBounds = window(9, pid, 5000, 5000);
    noBounds.width.reset();
    WindowListEntry noHeight = window(10, pid, 5000, 5000);
    noHeight.height.reset();
    WindowListEntry noOwner = window(11, pid, 5000, 5000);
    noOwner.ownerPID.reset();

    const std::vector<SelectionCase> cases {
        { "equal areas: the one listed first", { window(1, pid, 100, 50), window(2, pid, 50, 100) }, 1u },
        { "a larger window listed later wins", { window(1, pid, 100, 50), window(2, pid, 200, 50) }, 2u },
        { "a smaller window in front is not the main window",
            { window(1, pid, 10, 10), window(2, pid, 800, 600) }, 2u },
        { "another layer is never selected", { window(1, pid, 900, 900, 1), window(2, pid, 10, 10) }, 2u },
        { "zero width or height is never selected", { window(1, pid, 0, 900), window(2, pid, 900, 0) },
            std::nullopt },
        { "another process is never selected", { window(1, 7, 900, 900), window(2, pid, 10, 10) }, 2u },
        { "entries missing a field are skipped", { noBounds, noHeight, noOwner, window(3, pid, 10, 10) },
            3u },
        { "no usable window", { window(1, 7, 900, 900) }, std::nullopt },
        { "empty list", {}, std::nullopt },
        // Of two windows of one process (two browser windows) the one in front is the user's.
        { "the focused window wins over a larger one",
            { window(1, pid, 1200, 900), window(2, pid, 600, 400) }, 2u, 2u },
        { "the focused window listed behind still wins",
            { window(1, pid, 600, 400), window(2, pid, 1200, 900) }, 1u, 1u },
        { "a focused dialog leaves the largest", { window(1, pid, 1200, 900), window(2, pid, 300, 200, 1) },
            1u, 2u },
        { "a focused window of another process leaves the largest",
            { window(1, 7, 300, 200), window(2, pid, 600, 400) }, 2u, 1u },
        { "a focused window off the list leaves the largest", { window(1, pid, 600, 400) }, 1u, 5u },
        { "a focused window without size leaves the largest",
            { window(1, pid, 0, 400), window(2, pid, 600, 400) }, 2u, 1u },
    };
    for (const SelectionCase& c : cases)
        EXPECT_EQ(ForegroundWindowSelection::mainWindowID(c.list, pid, c.focused), c.expected) << c.name;
}

} // namespace
