#include "WeeklyFeedbackFixture.h"
#include "app/weekplan/WeekPlanStore.h"
#include "support/WeeklyReportService.h"
#include "ui/TypingSupport.h"

#include "app/shell/IvraHosting.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"
#include "ui/weekplan/WeekPlanView.h"
#include "ui/weeklyfeedback/WeeklyFeedbackGrowingTextEdit.h"
#include "ui/weeklyfeedback/WeeklyFeedbackJudgmentEditor.h"
#include "ui/weeklyfeedback/WeeklyFeedbackView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecordingIvra : public IvraRuntime {
public:
    std::vector<IvraRuntimeEvent> events;
    void send(const IvraRuntimeEvent& event) override { events.push_back(event); }
    bool heardInvoked() const
    {
        return std::any_of(events.begin(), events.end(), [](const IvraRuntimeEvent& e) {
            const auto* action = std::get_if<IvraRuntimeEvent::CurrentInvitationAction>(&e.value);
            return action && action->disposition == IvraInvitationReceiptDisposition::invoked;
        });
    }
};

QAbstractButton* buttonNamed(const QWidget* root, const QString& accessibleName)
{
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->accessibleName() == accessibleName)
            return button;
    }
    return nullptr;
}

bool shows(const QWidget* root, const QString& text)
{
    for (const auto* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().contains(text))
            return true;
    }
    return false;
}

void turn()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The shell over the real store and its database file, the report client against a loopback
// service with the week's three answers, and one block of 写作 on `blockDay` at nine.
struct Road {
    Road(int changesDelay, int nextWeekDelay, const char* secondSuggestion, int blockDay)
    {
        service.replies[QStringLiteral("changes")] = { 200, WeeklyReportService::overall("更集中", "写作占了一半"), changesDelay };
        service.replies[QStringLiteral("understanding")] = { 200, WeeklyReportService::insights({ { "上午", "上午最稳" } }), 0 };
        service.replies[QStringLiteral("nextWeek")]
            = { 200, WeeklyReportService::suggestions({ { "上午先写作", secondSuggestion } }), nextWeekDelay };
        writing = f.addProject(QStringLiteral("写作"), ThemeColorToken::research);
        f.addBlock(f.at(blockDay, 9), 120, writing);
        shell.resize(1280, 860);
        shell.show();
        turn();
        QTest::mouseClick(shell.sidebar()->rowButton(ShellSection::weeklyFeedback), Qt::LeftButton);
        turn();
    }

    WeeklyReportService service;
    WeeklyFeedbackFixture f { [this] { return service.client(); } };
    QUuid writing;
    RecordingIvra ivra;
    AppShellView shell { *f.store, ShellPages::standard(), &ivra };
};

// The whole road through the shell, the real store and its database file, and the report
// client against a loopback service: open 周反馈, go one week back, run the report from the
// companion's invitation, adopt a suggestion twice, write the judgments, plan the next week.
TEST(WeeklyFeedbackRoadTest, FromTheFeedbackOfAPastWeekToPlanningTheWeekAfterIt)
{
    ReducedMotion::setOverride(true);
    Road road(120, 60, "下午再开会", -17); // Monday 16 February
    auto& [service, f, writing, ivra, shell] = road;
    ASSERT_EQ(f.store->weekPlan().weekPlanMode(), WeekPlanMode::feedback);
    const QString opened = f.store->weekPlan().weekPlanWeekKey();
    EXPECT_EQ(opened, QStringLiteral("2026-02-23")); // last week, its judgment not written
    QAbstractButton* back = buttonNamed(&shell, QStringLiteral("上一周"));
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    turn();
    ASSERT_EQ(f.store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-02-16"));
    auto* page = shell.findChild<WeeklyFeedbackView*>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());

    shell.invokeWeeklyFeedback();
    EXPECT_TRUE(ivra.heardInvoked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.store->weekPlan().weeklyFeedbackReportPhase() == ReportPhase::ready
                                             && f.store->weekPlan().weeklyFeedbackComponentStates().size() == 3
                                             && std::all_of(f.store->weekPlan().weeklyFeedbackComponentStates().begin(),
                                                 f.store->weekPlan().weeklyFeedbackComponentStates().end(),
                                                 [](const auto& s) { return s.second.phase == ReportComponentPhase::ready; }); },
        20000));
    ASSERT_EQ(service.sent().size(), 3U);
    EXPECT_EQ(service.sent().front().value("weekStart").toString(), QStringLiteral("2026-02-16"));
    turn();
    ASSERT_TRUE(page->aiReport());
    for (int i = 0; i < 2; ++i) {
        auto* adopt = page->aiReport()->findChild<QAbstractButton*>(QStringLiteral("weekly-feedback-adopt-0"));
        ASSERT_TRUE(adopt);
        QTest::mouseClick(adopt, Qt::LeftButton);
        turn();
    }
    EXPECT_EQ(f.store->weekPlan().weeklyFeedback().nextAdjustment, QStringLiteral("上午先写作\n\n上午先写作"));
    auto* editor = page->judgmentEditor();
    EXPECT_EQ(editor->field(WeeklyFeedbackField::nextAdjustment)->toPlainText(), QStringLiteral("上午先写作\n\n上午先写作"));
    typeText(editor->field(WeeklyFeedbackField::keptJudgment), QStringLiteral("上午写作有用"));
    typeText(editor->field(WeeklyFeedbackField::explicitNonAction), QStringLiteral("不接新需求"));
    turn();

    QTest::mouseClick(editor->planNextWeekButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(f.store->weekPlan().weekPlanMode(), WeekPlanMode::plan);
    EXPECT_EQ(f.store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-02-23")); // after the reviewed week, not the week of now
    EXPECT_EQ(f.store->selectedSection(), ShellSection::weekPlan);
    EXPECT_EQ(f.store->weekPlan().weekPlanContextSource(), WeekPlanContextSource::previousContexts);
    EXPECT_EQ(f.store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::idle);
    EXPECT_TRUE(shows(&shell, QStringLiteral("上午写作有用"))); // the week page's panel on last week
    ASSERT_TRUE(f.store->weekPlan().previousWeeklyFeedback());
    EXPECT_EQ(f.store->weekPlan().previousWeeklyFeedback()->keptJudgment, QStringLiteral("上午写作有用"));
    EXPECT_EQ(f.store->weekPlan().previousWeeklyFeedback()->explicitNonAction, QStringLiteral("不接新需求"));
    // The judgments are in the database file, not only in memory.
    const auto stored = f.store->weekPlanRepository()->loadWeeklyFeedbackJudgment(QStringLiteral("2026-02-16"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nextAdjustment, QStringLiteral("上午先写作\n\n上午先写作"));
    ReducedMotion::setOverride(std::nullopt);
}

// Through the shell, the real store and its database file: a typed text whose save is refused,
// then "放入下周调整" on the report's suggestion while the write still fails. The field shows
// both, text typed after them joins them, and the banner's retry writes it all once the file
// takes writes again.
TEST(WeeklyFeedbackRoadTest, AdoptingASuggestionAfterAFailedSaveKeepsTheTypedText)
{
    ReducedMotion::setOverride(true);
    Road road(0, 0, "", -10); // Monday 23 February
    auto& [service, f, writing, ivra, shell] = road;
    const QString week = QStringLiteral("2026-02-23");
    ASSERT_EQ(f.store->weekPlan().weekPlanWeekKey(), week);
    auto* weekPage = shell.findChild<WeekPlanView*>();
    auto* page = shell.findChild<WeeklyFeedbackView*>();
    ASSERT_TRUE(weekPage && page);
    shell.invokeWeeklyFeedback();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& states = f.store->weekPlan().weeklyFeedbackComponentStates();
        return f.store->weekPlan().weeklyFeedbackReportPhase() == ReportPhase::ready && states.size() == 3
            && std::all_of(states.begin(), states.end(), [](const auto& s) { return s.second.phase == ReportComponentPhase::ready; });
    }, 20000));
    turn();
    ASSERT_TRUE(page->aiReport());

    const QString path = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
    const auto sql = [&](const QString& script) {
        LocalSQLiteDatabase database(path, SQLiteOpenMode::readWrite, nullptr);
        database.executeBatch(script);
    };
    sql(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON weekly_feedback_judgments BEGIN SELECT RAISE(ABORT,"
                       " 'disk is full'); END;"
                       "CREATE TRIGGER refuse_update BEFORE UPDATE ON weekly_feedback_judgments BEGIN SELECT RAISE(ABORT,"
                       " 'disk is full'); END;"));
    auto* field = page->judgmentEditor()->field(WeeklyFeedbackField::nextAdjustment);
    field->setFocus();
    typeText(field, QStringLiteral("少开会"));
    turn();
    EXPECT_TRUE(weekPage->banner()->isVisibleTo(weekPage));
    EXPECT_FALSE(f.store->weekPlan().weeklyFeedback().nextAdjustment);

    auto* adopt = page->aiReport()->findChild<QAbstractButton*>(QStringLiteral("weekly-feedback-adopt-0"));
    ASSERT_TRUE(adopt);
    QTest::mouseClick(adopt, Qt::LeftButton);
    turn();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("少开会\n\n上午先写作"));
    // Writing on after it, the write still refused, keeps the suggestion too.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    typeText(field, QStringLiteral("。"));
    turn();
    const QString both = QStringLiteral("少开会\n\n上午先写作。");
    EXPECT_EQ(field->toPlainText(), both);
    EXPECT_TRUE(weekPage->banner()->isVisibleTo(weekPage));
    EXPECT_FALSE(f.store->weekPlan().weeklyFeedback().nextAdjustment);

    sql(QStringLiteral("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;"));
    weekPage->retryButton()->click();
    turn();
    EXPECT_FALSE(weekPage->banner()->isVisibleTo(weekPage));
    EXPECT_EQ(field->toPlainText(), both);
    EXPECT_EQ(f.store->weekPlan().weeklyFeedback().nextAdjustment, both);
    SQLiteZedeRiviRepository file(path);
    const auto stored = file.loadWeeklyFeedbackJudgment(week);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nextAdjustment, both);
    ReducedMotion::setOverride(std::nullopt);
}

TEST(WeeklyFeedbackShellTest, TheInvitationTellsTheCompanionThenStartsTheRun)
{
    WeeklyFeedbackFixture f; // no client: the run is refused for configuration
    RecordingIvra ivra;
    AppShellView shell(*f.store, ShellPages::standard(), &ivra);
    f.store->weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
    shell.invokeWeeklyFeedback();
    EXPECT_TRUE(ivra.heardInvoked());
    EXPECT_EQ(f.store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::unavailable);
    EXPECT_EQ(f.store->weekPlan().weeklyFeedbackReportErrorCategory(), ReportErrorCategory::configuration);
}

} // namespace
