// Cards and rows that lie flush in their columns still cast their soft shadow at rest: the
// planning context's todo cards (editable and read-only), its habit cards, the close's todo
// and habit report rows, the cards of tomorrow's queue and those of the saved day's receipt. Through the real shell over a real store and database file, reading
// the window's pixels beside each card's leading edge, where its column leaves it no room.
#include "../accessibility/ShellKeyboard.h"
#include "ShellStoreFixture.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/dayplan/DayPlanStore.h"
#include "core/planning/ActionTodoRecurrenceSchedule.h"
#include "support/StripBrightness.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What the close holds once it shows: nothing more, today's todo in tomorrow's queue, or
// that queue saved so the receipt shows.
enum class Close { asBegun, queued, saved };

struct Case {
    const char* what;
    ShellSection section;
    std::optional<DayPlanContextSource> source; // the planning context's source, on the day plan
    bool yesterday; // the day plan shows yesterday, whose planning context is read-only
    const char* card; // object name
    Close close = Close::asBegun;
};

const Case cases[] = {
    { "a planning card", ShellSection::dayPlan, DayPlanContextSource::handoff, false, "dayPlanSourceCard" },
    { "a read-only planning card", ShellSection::dayPlan, DayPlanContextSource::todos, true, "dayPlanSourceCard" },
    { "a habit card", ShellSection::dayPlan, DayPlanContextSource::habits, false, "habitCard" },
    { "a todo report row", ShellSection::dailyShutdown, std::nullopt, false, "todoReportRow" },
    { "a habit report row", ShellSection::dailyShutdown, std::nullopt, false, "habitReportRow" },
    { "a day plan card", ShellSection::dayPlan, std::nullopt, false, "dayPlanTaskCard" },
    { "a tomorrow queue card", ShellSection::dailyShutdown, std::nullopt, false, "tomorrowTaskCard", Close::queued },
    { "a receipt's tomorrow card", ShellSection::dailyShutdown, std::nullopt, false, "taskTodoCard", Close::saved },
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class CardShadows : public ::testing::TestWithParam<Case> {};

TEST_P(CardShadows, TheCardCastsItsShadowBesideItsLeadingEdge)
{
    const Case& c = GetParam();
    ShellStoreFixture f;
    // Left over from yesterday, for today's planning context and yesterday's todos; today's
    // own todo for the close's report; a daily habit with today's occurrence.
    ASSERT_TRUE(f.store->dayPlan().createActionTodo(QStringLiteral("整理发票"), std::nullopt, std::nullopt,
        ActionTodoBucket::today, std::nullopt, f.now.addDays(-1), f.calendar));
    const auto own = f.store->dayPlan().createActionTodo(QStringLiteral("写周报"), std::nullopt, std::nullopt,
        ActionTodoBucket::today, std::nullopt, f.now, f.calendar);
    ASSERT_TRUE(own);
    ASSERT_TRUE(f.store->dayPlan().createActionTodoRecurrence(QStringLiteral("晨跑"), std::nullopt, std::nullopt,
        ActionTodoRecurrenceSchedule::daily(), f.now, f.calendar));
    AppShellView shell { *f.store, ShellPages::standard() };
    ASSERT_TRUE(ShellKeyboard::showActive(shell));
    ShellKeyboard::showSection(shell, c.section);
    if (testing::Test::HasFatalFailure())
        return;
    if (c.yesterday) {
        DayPlanView* page = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (page = shell.findChild<DayPlanView*>()) != nullptr; }));
        page->selectDate(f.now.addDays(-1));
    }
    if (c.source)
        f.store->dayPlan().setPlanningContextSource(*c.source);
    if (c.close != Close::asBegun) {
        DailyCloseStore& close = f.store->dailyClose();
        ASSERT_TRUE(QTest::qWaitFor([&] { return close.dailyHandoffDraft().has_value(); }));
        ASSERT_TRUE(close.addDailyReviewTodo(own->id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd));
        if (c.close == Close::saved) {
            auto draft = *close.dailyHandoffDraft();
            draft.progressDecision = DailyProgressDecision::makeText(QStringLiteral("推进了"));
            close.setDailyHandoffDraft(draft);
            ASSERT_TRUE(close.completeDailyHandoff(f.now, f.calendar));
        }
    }
    QWidget* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        card = nullptr;
        for (QWidget* w : shell.findChildren<QWidget*>(QString::fromLatin1(c.card)))
            if (w->isVisible() && !w->visibleRegion().isEmpty())
                card = w;
        const auto animations = shell.findChildren<QAbstractAnimation*>();
        return card
            && std::none_of(animations.begin(), animations.end(),
                [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    }, 10000)) << "no " << c.what;
    ASSERT_TRUE(card);
    if (c.yesterday)
        EXPECT_EQ(card->toolTip(), QStringLiteral("历史 Day Plan"));
    QApplication::processEvents();
    const QImage window = shell.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect at(card->mapTo(&shell, QPoint(0, 0)), card->size());
    const int y0 = at.center().y() - 10;
    const int y1 = at.center().y() + 10;
    // Just beside the card it is darker; beyond the shadow's reach the surface is as it is.
    const double beside = stripBrightness(window, QRect(QPoint(at.left() - 2, y0), QPoint(at.left() - 1, y1)));
    const double beyond = stripBrightness(window, QRect(QPoint(at.left() - 16, y0), QPoint(at.left() - 15, y1)));
    if (qEnvironmentVariableIsSet("SHADOW_DEBUG"))
        window.save(QStringLiteral("/tmp/card-shadow-%1.png").arg(QString::fromLatin1(c.card)));
    EXPECT_LT(beside, beyond - 1.5) << c.what << ": no shadow beside it, " << beside << " against " << beyond;
}

INSTANTIATE_TEST_SUITE_P(Cards, CardShadows, ::testing::ValuesIn(cases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

} // namespace
