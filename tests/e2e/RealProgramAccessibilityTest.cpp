// The program itself as a screen reader meets it: started with the accessibility bus on, its
// published tree is walked over D-Bus in every sidebar section, the drawer's panels, the
// inspector of a selected block, the companion, the top panel compact and expanded, quick capture and every
// settings category; no object a user acts on may show without a name. Then Tab, pressed on
// the X server, walks each section and reaches every action of the section's primary row.
// With PALLAMO_ATSPI_DUMP set to a file, every walked tree is written there.
#include "AtSpiTree.h"
#include "RealProgram.h"
#include "core/TodayZedeRiviViewState.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QDateTime>
#include <QTextStream>

namespace {

using X11Probe::pumpUntil;
using X11Probe::xdotool;

QString describe(const AtSpi::Node& n)
{
    // The nearest ancestors say where it is.
    QStringList trail = n.trail.split(QStringLiteral(" > "), Qt::SkipEmptyParts);
    trail = trail.mid(std::max<qsizetype>(0, trail.size() - 3));
    return trail.join(QStringLiteral(" > ")) + QStringLiteral(" > ") + n.role + QStringLiteral(" \"") + n.name + QStringLiteral("\" [")
        + n.description + QLatin1Char(']');
}

class RealProgramAccessibility : public RealProgram {
protected:
    void SetUp() override
    {
        RealProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!bus.isConnected())
            GTEST_SKIP() << "no accessibility bus (at-spi2-core): " << bus.error().toStdString();
        writePreferences({ { QStringLiteral("pallamo.onboarding.completed"), stored("bool", true) },
            { QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), stored("bool", true) } });
        seedBlock();
        QProcessEnvironment e;
        e.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        e.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        launch(e);
        mainWindow = waitForWindow(QStringLiteral("Pallamo"));
        ASSERT_NE(mainWindow, XCB_WINDOW_NONE) << programLog().toStdString();
        const std::optional<QString> name = bus.applicationOf(program.processId());
        ASSERT_TRUE(name) << "the program published no tree\n" << programLog().toStdString();
        application = { *name, AtSpi::rootPath };
    }

    // A block a few minutes old in today's flow, for the inspector: one the user confirmed,
    // which the program's redrafts keep (an untouched draft block gives way to the next draft).
    void seedBlock()
    {
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        SQLiteZedeRiviRepository repository(databasePath());
        const QDateTime now = QDateTime::currentDateTime();
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.startAt = now.addSecs(-30 * 60);
        block.endAt = now.addSecs(-5 * 60);
        block.title = QStringLiteral("写周报");
        block.state = TimeBlockState::confirmed;
        block.isUserEdited = true;
        TodayZedeRiviViewState day;
        day.date = now;
        day.blocks.push_back(block);
        repository.save(day);
    }

    // The program's top-level objects whose name is `title` (its windows).
    std::vector<AtSpi::Ref> windowsNamed(const QString& title)
    {
        std::vector<AtSpi::Ref> out;
        for (const AtSpi::Ref& child : bus.children(application)) {
            if (bus.name(child) == title)
                out.push_back(child);
        }
        return out;
    }

    std::optional<AtSpi::Ref> window(const QString& title, int ms = 30000)
    {
        std::optional<AtSpi::Ref> found;
        pumpUntil([&] {
            for (const AtSpi::Ref& ref : windowsNamed(title)) {
                if (bus.states(ref) & (quint64(1) << AtSpi::State::showing))
                    found = ref;
            }
            return found.has_value();
        }, ms);
        return found;
    }

    // What shows under `top` once two walks in a row agree (the page has settled).
    std::vector<AtSpi::Node> settled(const AtSpi::Ref& top)
    {
        std::vector<AtSpi::Node> previous;
        std::vector<AtSpi::Node> current = bus.showingUnder(top);
        const auto key = [](const std::vector<AtSpi::Node>& nodes) {
            QStringList keys;
            for (const AtSpi::Node& n : nodes)
                keys << n.role + QLatin1Char('|') + n.name;
            return keys;
        };
        pumpUntil([&] {
            previous = std::move(current);
            pumpUntil([] { return false; }, 300);
            current = bus.showingUnder(top);
            return key(previous) == key(current);
        }, 20000);
        return current;
    }

    // The interactive objects under `top` that show without a name, for `where`.
    QStringList unnamed(const AtSpi::Ref& top, const QString& where)
    {
        const std::vector<AtSpi::Node> nodes = settled(top);
        if (const QString dump = qEnvironmentVariable("PALLAMO_ATSPI_DUMP"); !dump.isEmpty()) {
            QFile file(dump);
            if (file.open(QIODevice::Append | QIODevice::Text)) {
                QTextStream out(&file);
                out << "== " << where << '\n';
                for (const AtSpi::Node& n : nodes)
                    out << describe(n) << '\n';
            }
        }
        QStringList missing;
        for (const AtSpi::Node& n : nodes) {
            if (AtSpi::isInteractive(n.role) && n.name.trimmed().isEmpty())
                missing << where + QStringLiteral(": ") + describe(n);
        }
        return missing;
    }

    std::optional<AtSpi::Node> find(const AtSpi::Ref& top, const QString& role, const QString& name)
    {
        for (const AtSpi::Node& n : bus.showingUnder(top)) {
            if (n.role == role && n.name == name)
                return n;
        }
        return std::nullopt;
    }

    // Presses the push button `name` under `top` as a screen reader would.
    bool press(const AtSpi::Ref& top, const QString& name)
    {
        std::optional<AtSpi::Node> button;
        pumpUntil([&] {
            for (const QString& role : { QStringLiteral("push button"), QStringLiteral("toggle button"),
                     QStringLiteral("radio button"), QStringLiteral("page tab") }) {
                if (!button)
                    button = find(top, role, name);
            }
            return button.has_value();
        }, 20000);
        return button && bus.act(button->ref);
    }

    void activateMainWindow()
    {
        xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(mainWindow) });
        pumpUntil([&] { return X11Probe::activeWindow() == quint32(mainWindow); });
    }

    // The names Tab reaches from `start`, once round the focusable objects under `top`.
    QStringList tabWalk(const AtSpi::Ref& top, const AtSpi::Ref& start, int presses)
    {
        std::vector<AtSpi::Node> focusable;
        for (const AtSpi::Node& n : settled(top)) {
            if (n.has(AtSpi::State::focusable))
                focusable.push_back(n);
        }
        QStringList reached;
        activateMainWindow();
        if (!bus.grabFocus(start))
            return { QStringLiteral("<the start took no focus>") };
        for (int i = 0; i < presses; ++i) {
            xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
            // Every object that says it has the keyboard (a list's current row may keep saying
            // so after the list lost it).
            QStringList now;
            pumpUntil([&] {
                for (const AtSpi::Node& n : focusable) {
                    if (bus.states(n.ref) & (quint64(1) << AtSpi::State::focused))
                        now << n.name;
                }
                return !now.isEmpty();
            }, 3000);
            reached << now;
        }
        return reached;
    }

    AtSpi::Bus bus;
    AtSpi::Ref application;
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
};

struct Section {
    const char* title;
    // The actions of the section's primary row (its page's top bar; the focus page's
    // start row), by name.
    std::vector<const char*> primaryRow;
};

// The sidebar's sections, in its order.
const std::vector<Section>& sections()
{
    static const std::vector<Section> all {
        { "时间流", { "今天", "昨天", "选择日期" } },
        { "Day Plan", { "展开近日", "今天", "昨天", "选择日期" } },
        { "专注", { "写下这次专注的目标（可选）", "时长，45 分钟", "开始专注 · Focus", "休息 5 分钟" } },
        { "周反馈", { "上一周", "下一周" } },
        { "周计划", { "上一周", "下一周" } },
        { "Project", { "新建 Project", "进行中", "已结束" } },
        // "后一天" is off while today is shown.
        { "记录", { "前一天", "选择日期" } },
    };
    return all;
}

TEST_F(RealProgramAccessibility, EveryShowingControlHasANameAndTabReachesEachSectionsPrimaryRow)
{
    const std::optional<AtSpi::Ref> main = window(QStringLiteral("Pallamo"));
    ASSERT_TRUE(main) << "the main window is not in the tree";
    QStringList missing;
    QStringList unreached;
    for (const Section& section : sections()) {
        const QString title = QString::fromUtf8(section.title);
        ASSERT_TRUE(press(*main, title)) << "no sidebar entry " << section.title;
        missing << unnamed(*main, title);
        if (section.primaryRow.empty())
            continue;
        const std::optional<AtSpi::Node> entry = find(*main, QStringLiteral("push button"), title);
        ASSERT_TRUE(entry);
        const QStringList reached = tabWalk(*main, entry->ref, 40);
        for (const char* action : section.primaryRow) {
            if (!reached.contains(QString::fromUtf8(action)))
                unreached << title + QStringLiteral(": ") + QString::fromUtf8(action) + QStringLiteral(" (reached ")
                        + reached.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }

    // The drawer's panels, beside the time flow, and the daily close its last entry opens.
    ASSERT_TRUE(press(*main, QStringLiteral("时间流")));
    for (const char* panel : { "日概览", "思绪", "当日 Todo", "周目标", "习惯", "Backlog" }) {
        ASSERT_TRUE(press(*main, QString::fromUtf8(panel))) << "no drawer entry " << panel;
        missing << unnamed(*main, QStringLiteral("drawer ") + QString::fromUtf8(panel));
    }
    ASSERT_TRUE(press(*main, QStringLiteral("日概览")));
    ASSERT_TRUE(press(*main, QStringLiteral("收好今天")));
    missing << unnamed(*main, QStringLiteral("收好今天"));

    // The inspector of the block the keyboard opens in the lane.
    ASSERT_TRUE(press(*main, QStringLiteral("时间流")));
    std::optional<AtSpi::Node> lane;
    ASSERT_TRUE(pumpUntil([&] { return (lane = find(*main, QStringLiteral("list"), QStringLiteral("今日时间流"))).has_value(); }));
    activateMainWindow();
    ASSERT_TRUE(bus.grabFocus(lane->ref));
    // The keys go to whatever holds the keyboard when they arrive: send them once the lane has it.
    ASSERT_TRUE(pumpUntil([&] { return (bus.states(lane->ref) & (quint64(1) << AtSpi::State::focused)) != 0; }))
        << "the lane took no keyboard";
    // What says it has the keyboard, for a key that went elsewhere.
    const auto keyboardHolders = [&] {
        QStringList holders;
        for (const AtSpi::Node& n : bus.showingUnder(*main)) {
            if (n.has(AtSpi::State::focused))
                holders << describe(n);
        }
        return holders.join(QStringLiteral("; ")).toStdString();
    };
    xdotool({ QStringLiteral("key"), QStringLiteral("Down") });
    // Down puts the keyboard on a block of the lane before Return opens it.
    const auto laneBlockHasKeyboard = [&] {
        for (const AtSpi::Ref& child : bus.children(lane->ref)) {
            if (bus.states(child) & (quint64(1) << AtSpi::State::focused))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pumpUntil(laneBlockHasKeyboard)) << "Down put the keyboard on no block of the lane; it is on "
                                                 << keyboardHolders();
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    const bool opened
        = pumpUntil([&] { return find(*main, QStringLiteral("push button"), QStringLiteral("关闭详情")).has_value(); });
    EXPECT_TRUE(opened) << "Return on the lane's block opened no inspector; the keyboard is on "
                        << (opened ? std::string() : keyboardHolders()) << "\n"
                        << (opened ? QString() : programLog()).toStdString();
    missing << unnamed(*main, QStringLiteral("inspector"));

    // The companion, walked whether it shows or waits behind its tab (then opened from there).
    const auto ivraShows = [&] {
        for (const AtSpi::Node& n : bus.showingUnder(*main)) {
            if (n.name.contains(QStringLiteral("Ivra")) && n.name != QStringLiteral("打开 Ivra"))
                return true;
        }
        return false;
    };
    if (!ivraShows())
        ASSERT_TRUE(press(*main, QStringLiteral("打开 Ivra"))) << "neither the companion nor its tab shows";
    ASSERT_TRUE(pumpUntil(ivraShows)) << "the companion did not open";
    missing << unnamed(*main, QStringLiteral("Ivra"));

    // Settings, each category.
    ASSERT_TRUE(press(*main, QStringLiteral("设置")));
    for (const char* category : { "常规与记录", "顶部状态", "快捷键", "数据与关于" }) {
        ASSERT_TRUE(press(*main, QString::fromUtf8(category))) << "no settings category " << category;
        missing << unnamed(*main, QStringLiteral("settings ") + QString::fromUtf8(category));
    }
    ASSERT_TRUE(press(*main, QStringLiteral("返回应用")));

    // The top panel, compact and then expanded under the pointer.
    const std::optional<AtSpi::Ref> panel = window(QStringLiteral("Pallamo Notch"));
    ASSERT_TRUE(panel) << "the top panel is not in the tree";
    missing << unnamed(*panel, QStringLiteral("top panel compact"));
    xdotool({ QStringLiteral("mousemove"), QString::number(area.center().x()), QString::number(area.top() + 4) });
    // Walked once it has expanded: the recording panel's footer only shows then.
    ASSERT_TRUE(pumpUntil([&] { return find(*panel, QStringLiteral("push button"), QStringLiteral("Day Plan")).has_value(); }))
        << "the top panel did not expand under the pointer";
    missing << unnamed(*panel, QStringLiteral("top panel expanded"));
    xdotool({ QStringLiteral("mousemove"), QString::number(area.center().x()), QString::number(area.center().y()) });

    // Quick capture, from its global chord.
    activateMainWindow();
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+m") });
    const std::optional<AtSpi::Ref> capture = window(QStringLiteral("Pallamo Capture"));
    ASSERT_TRUE(capture) << "quick capture did not open\n" << programLog().toStdString();
    missing << unnamed(*capture, QStringLiteral("quick capture"));

    EXPECT_EQ(missing.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(unreached.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
