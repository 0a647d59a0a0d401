#include "app/inspector/FakeInspectorStore.h"
#include "app/recommendation/ProjectLearningStore.h"
#include "InspectorColumnRender.h"

#include "app/inspector/AppStoreInspectorSession.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/LaunchAtLoginService.h"
#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The application's store over a database file, with its real learning workers, and the
// inspector drawn over it: the project field of a pending block prefilled or hinted from the
// user's own history. With PALLAMO_SCREENSHOT_DIR set, each scene is also written there.
class RecommendationOverAppStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        startStore();
    }

    void startStore()
    {
        AppStore::Environment environment;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        environment.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        environment.preferences = PreferenceSuites::inMemory();
        environment.clock = [this] { return now; };
        environment.calendar = [] { return Calendar(QStringLiteral("UTC")); };
        environment.launchAtLogin
            = std::make_shared<XdgAutostartLaunchAtLoginService>(folder.filePath(QStringLiteral("autostart")));
        environment.startsCapture = false;
        environment.projectLearningDirectory = folder.filePath(QStringLiteral("learning"));
        store = std::make_unique<AppStore>(std::move(environment));
        atlas = *store->timeline().createProject(QStringLiteral("Atlas 发布"), ThemeColorToken::lime);
        harbor = *store->timeline().createProject(QStringLiteral("Harbor"), ThemeColorToken::plum);
    }

    static QDateTime at(int hour, int minute = 0) { return QDateTime(QDate(2026, 3, 5), QTime(hour, minute), Qt::UTC); }

    static CapturedActivityEvent window(int hour, int fromMinute, int toMinute, const QString& title)
    {
        CapturedActivityEvent event;
        event.id = QUuid::createUuid();
        event.startedAt = at(hour, fromMinute);
        event.endedAt = at(hour, toMinute);
        event.appName = QStringLiteral("Editor");
        event.bundleId = QStringLiteral("editor");
        event.windowTitle = title;
        return event;
    }

    static TimeBlock halfHour(int index, int hour, bool pending)
    {
        TimeBlock block = makeBlock(index);
        block.startAt = at(hour);
        block.endAt = at(hour, 30);
        block.title = QStringLiteral("整理发布说明");
        if (pending) {
            TimeBlockSuggestion suggestion;
            suggestion.id = QUuid::createUuid();
            suggestion.proposedDescription = QStringLiteral("整理春季发布的发布说明初稿");
            suggestion.proposedLabel = TimeBlockLabel::writing;
            block.suggestion = suggestion;
        }
        return block;
    }

    void showDay(std::vector<TimeBlock> blocks, std::vector<CapturedActivityEvent> events, const QUuid& selected)
    {
        store->timeline().setCapturedActivityEvents(std::move(events));
        TodayZedeRiviViewState flow = store->timeline().todayFlow();
        flow.now = now;
        flow.blocks = std::move(blocks);
        flow.selectedBlockId = selected;
        store->timeline().setSelectedTimeBlockIDs({ selected });
        store->timeline().setTodayFlow(std::move(flow));
    }

    QImage render(QWidget* content, const QString& name) { return renderInspectorColumn(content, name); }

    static bool shows(QWidget* view, const QString& text)
    {
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (label->isVisibleTo(view) && label->text().contains(text))
                return true;
        }
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(view)
                && (button->text().contains(text) || button->toolTip().contains(text)
                    || button->accessibleName().contains(text)))
                return true;
        }
        return false;
    }

    QJsonObject onlyTrace() const
    {
        const QDir traces(folder.filePath(QStringLiteral("learning/ProjectRecommendationTraces")));
        const QStringList files = traces.entryList({ QStringLiteral("*.json") }, QDir::Files);
        if (files.size() != 1)
            return {};
        QFile file(traces.filePath(files.front()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir folder;
    QDateTime now = at(16);
    std::unique_ptr<AppStore> store;
    Theme atlas;
    Theme harbor;
};

const QString notes = QStringLiteral("release notes draft for the spring launch");

TEST_F(RecommendationOverAppStore, TwoEarlierChoicesPrefillTheProjectAfterARestartAndTheChoiceLabelsTheTrace)
{
    TimeBlock one = halfHour(1, 9, false);
    TimeBlock two = halfHour(2, 10, false);
    showDay({ one, two }, { window(9, 0, 30, notes), window(10, 0, 30, notes) }, one.id);
    store->timeline().updateBlockProjectAllocation(one.id, atlas.id, std::nullopt, 1.0);
    store->timeline().updateBlockProjectAllocation(two.id, atlas.id, std::nullopt, 1.0);
    ASSERT_EQ(store->projectLearning().projectAffinityObservations().size(), 2u);
    settle(200); // the labels of the two choices reach the trace store

    // A new run of the program over the same file.
    store.reset();
    startStore();
    ASSERT_EQ(store->projectLearning().projectAffinityObservations().size(), 2u) << "the history comes back from the file";
    TimeBlock three = halfHour(3, 11, true);
    showDay({ three }, { window(9, 0, 30, notes), window(10, 0, 30, notes), window(11, 0, 30, notes) }, three.id);

    auto view = std::make_unique<TimeBlockDetailView>(*store, three);
    TimeBlockInspectorState& state = view->state();
    ASSERT_TRUE(waitUntil(
        [&] {
            return state.pendingProjectRecommendation().presentation.kind
                == PendingProjectRecommendationPresentation::Case::prefill;
        },
        20000));
    EXPECT_EQ(state.pendingProjectRecommendation().presentation.projectID, atlas.id);
    EXPECT_EQ(state.suggestionThemeName, atlas.name);
    ASSERT_TRUE(state.projectRecommendationTrace());
    const auto& candidates = state.projectRecommendationTrace()->candidates;
    EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(),
        [&](const ProjectEvidenceAssessment& c) { return c.projectID == atlas.id && c.nearestPositiveCaseID; }));
    ASSERT_TRUE(waitUntil([&] { return !onlyTrace().isEmpty(); }, 10000)) << "the presentation is recorded";
    EXPECT_EQ(onlyTrace().value(QStringLiteral("presentation")).toString(), QStringLiteral("prefill"));

    const QImage image = render(view.get(), QStringLiteral("inspector-recommendation-prefill"));
    EXPECT_TRUE(shows(view.get(), atlas.name)) << "the project field shows the prefilled project";

    // The user keeps the prefilled project and confirms it.
    state.adoptRecommendation(atlas);
    now = now.addSecs(30);
    const auto shown = [&] {
        for (const TimeBlock& block : store->timeline().todayFlow().blocks) {
            if (block.id == three.id)
                return block;
        }
        return TimeBlock {};
    };
    ASSERT_TRUE(state.acceptPendingSuggestion(shown())) << "the editor's accept writes the block";
    ASSERT_TRUE(shown().theme);
    EXPECT_EQ(shown().theme->id, atlas.id);
    EXPECT_EQ(store->projectLearning().projectAffinityObservations().size(), 3u) << "the choice is learned";
    ASSERT_TRUE(waitUntil(
        [&] {
            return onlyTrace().value(QStringLiteral("action")).toString() == QStringLiteral("explicitSelection")
                && onlyTrace().contains(QStringLiteral("evaluationLabel"));
        },
        10000));
    const QJsonObject trace = onlyTrace();
    EXPECT_EQ(QUuid(trace.value(QStringLiteral("evaluationLabel")).toObject().value(QStringLiteral("projectID")).toString()),
        atlas.id);
    EXPECT_FALSE(QString::fromUtf8(QJsonDocument(trace).toJson()).contains(QStringLiteral("release")))
        << "a trace names subjects only by fingerprints";
    view.reset();
}

TEST_F(RecommendationOverAppStore, ATitleNamingTheProjectForPartOfTheBlockShowsAHintTheUserCanAdopt)
{
    // 21 of 30 minutes name the project: completeness 0.7, a hint rather than a prefill.
    TimeBlock block = halfHour(4, 13, true);
    showDay({ block },
        { window(13, 0, 21, QStringLiteral("Atlas 发布 checklist")), window(13, 21, 30, QStringLiteral("inbox")) },
        block.id);
    auto view = std::make_unique<TimeBlockDetailView>(*store, block);
    TimeBlockInspectorState& state = view->state();
    ASSERT_TRUE(waitUntil(
        [&] {
            return state.pendingProjectRecommendation().presentation.kind
                == PendingProjectRecommendationPresentation::Case::hint;
        },
        20000));
    EXPECT_EQ(state.pendingProjectRecommendation().presentation.projectID, atlas.id);
    EXPECT_TRUE(state.suggestionThemeName.isEmpty()) << "a hint does not fill the field";
    render(view.get(), QStringLiteral("inspector-recommendation-hint"));

    QAbstractButton* adopt = nullptr;
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(view.get()) && button->text() == QStringLiteral("建议：") + atlas.name)
            adopt = button;
    }
    ASSERT_NE(adopt, nullptr) << "the hint is shown";
    adopt->click();
    EXPECT_EQ(state.suggestionThemeName, atlas.name);
    EXPECT_TRUE(state.pendingProjectRecommendation().hasExplicitPrimaryDecision);
    view.reset();
}

TEST_F(RecommendationOverAppStore, TheSettledProjectSheetListsTheAnswerThatArrivedAfterTheRowWasDrawn)
{
    // Two earlier choices of Harbor: the learned answer puts Harbor first, ahead of the
    // alphabetically earlier Atlas, but only once it has arrived.
    TimeBlock one = halfHour(1, 9, false);
    TimeBlock two = halfHour(2, 10, false);
    showDay({ one, two }, { window(9, 0, 30, notes), window(10, 0, 30, notes) }, one.id);
    store->timeline().updateBlockProjectAllocation(one.id, harbor.id, std::nullopt, 1.0);
    store->timeline().updateBlockProjectAllocation(two.id, harbor.id, std::nullopt, 1.0);
    ASSERT_EQ(store->projectLearning().projectAffinityObservations().size(), 2u);

    TimeBlock three = halfHour(3, 11, false);
    showDay({ one, two, three }, { window(9, 0, 30, notes), window(10, 0, 30, notes), window(11, 0, 30, notes) },
        three.id);
    auto view = std::make_unique<TimeBlockDetailView>(*store, three);
    const auto current = [&] { return *store->timeline().selectedBlock(); };
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto answer = store->projectLearning().projectRecommendations(current());
            return !answer.empty() && answer.front().projectID == harbor.id;
        },
        20000))
        << "the learned answer arrives";
    settle(60);

    auto* project = view->findChild<TimeBlockProjectAllocationButton*>();
    ASSERT_NE(project, nullptr);
    project->present();
    ASSERT_NE(project->sheet(), nullptr);
    const auto listed = project->sheet()->model().filteredThemes();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front().id, harbor.id) << "the sheet ranks the projects by the answer now in the store";
    view.reset();
}

} // namespace
