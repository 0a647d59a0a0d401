#include "capture/FakeActivityEventRepository.h"
#include "capture/FakeWindowSystem.h"

#include "capture/ActivityCaptureService.h"
#include "capture/visual/LocalVisualContextAnalyzer.h"
#include "core/visual/VisualContextMetadata.h"
#include "capture/visual/VisualEvidencePreviewStore.h"
#include "core/StorageProblem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QDateTime t0 = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

class FakeImages final : public VisualWindowImageSource {
public:
    bool available = true;
    std::optional<QSize> size = QSize(1440, 900);
    std::atomic<int> captures = 0;
    bool isAvailable() override { return available; }
    std::optional<QSize> onScreenWindowSize(quint32) override { return size; }
    std::optional<QImage> captureWindow(quint32) override
    {
        ++captures;
        QImage image(1440, 900, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
};

// Answers every recognition with the same lines, given in whole-image coordinates; lines
// outside a crop's region are not "seen" in that crop.
class FakeRecognizer final : public VisualTextRecognizer {
public:
    std::vector<VisualTextObservation> lines;
    bool fails = false;
    std::atomic<int> calls = 0;
    std::vector<QSize> sizes;
    std::optional<std::vector<VisualTextObservation>> recognize(const QImage& image) override
    {
        ++calls;
        sizes.push_back(image.size());
        if (fails)
            return std::nullopt;
        return lines;
    }
};

// In the top band's own coordinates: 0.72 + 0.5 * 0.28 = 0.86 of the window, 0.034 high.
VisualTextObservation figmaAtTopLeft()
{
    return {QStringLiteral("Figma"), QRectF(0.05, 0.5, 0.05, 0.12), 0.9f};
}

VisualContextCaptureInput browserInput()
{
    VisualContextCaptureInput input;
    input.appName = QStringLiteral("Google Chrome");
    input.bundleId = QStringLiteral("google-chrome");
    input.processIdentifier = 42;
    input.windowID = 7;
    input.windowTitle = QStringLiteral("New Tab");
    input.stableFor = 40;
    return input;
}

void frontWindow(FakeWindowSystem& desktop, qint32 pid, quint32 window)
{
    desktop.application = FrontApplication{QStringLiteral("Google Chrome"), QStringLiteral("google-chrome"), pid, window};
    desktop.windows = std::vector<WindowListEntry>{{window, pid, 0, 1440.0, 900.0}};
}

template <typename Predicate>
bool waitFor(Predicate done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

struct Harness {
    FakeWindowSystem desktop;
    std::shared_ptr<FakeImages> images = std::make_shared<FakeImages>();
    std::shared_ptr<FakeRecognizer> recognizer = std::make_shared<FakeRecognizer>();
    LocalVisualContextAnalyzer analyzer{desktop, images, recognizer};

    Harness() { frontWindow(desktop, 42, 7); }

    // Runs one analysis to its end; returns whether it produced an analysis.
    std::optional<std::optional<LocalVisualContextAnalyzer::Analysis>> run(
        const VisualContextCaptureInput& input, const QDateTime& at, bool confirmed = false,
        std::vector<QString> references = {})
    {
        std::optional<std::optional<LocalVisualContextAnalyzer::Analysis>> result;
        analyzer.analyze(input, {}, references, at, confirmed, [&](auto analysis) { result = analysis; });
        waitFor([&] { return result.has_value(); });
        return result;
    }
};

TEST(LocalVisualContextAnalyzer, ScreenshotSizeFollowsTheLongestSideAndTwoPixelsPerPoint)
{
    EXPECT_EQ(LocalVisualContextAnalyzer::captureSize(QSizeF(1440, 900)), QSize(1920, 1200));
    EXPECT_EQ(LocalVisualContextAnalyzer::captureSize(QSizeF(800, 600)), QSize(1600, 1200));
    EXPECT_EQ(LocalVisualContextAnalyzer::captureSize(QSizeF(2560, 1440)), QSize(1920, 1080));
    EXPECT_EQ(LocalVisualContextAnalyzer::captureSize(QSizeF(0.3, 0.3)), QSize(1, 1));
}

TEST(LocalVisualContextAnalyzer, ExcludedNamesAreAppTitleAndLastBundlePiece)
{
    auto input = browserInput();
    input.bundleId = QStringLiteral("com.figma.Desktop");
    EXPECT_EQ(LocalVisualContextAnalyzer::excludedNames(input),
        (std::vector<QString>{QStringLiteral("Google Chrome"), QStringLiteral("New Tab"), QStringLiteral("Desktop")}));
    input.bundleId = QStringLiteral("...");
    input.windowTitle.reset();
    EXPECT_EQ(LocalVisualContextAnalyzer::excludedNames(input),
        (std::vector<QString>{QStringLiteral("Google Chrome"), QString(), QString()}));
}

TEST(LocalVisualContextAnalyzer, ConfirmsOnTheSecondReadingOfTheSameWindow)
{
    Harness h;
    h.recognizer->lines = {figmaAtTopLeft()};
    auto first = h.run(browserInput(), t0);
    ASSERT_TRUE(first && *first);
    EXPECT_EQ((*first)->candidate->name, QStringLiteral("Figma"));
    EXPECT_FALSE((*first)->confirmedEvidence);
    EXPECT_EQ((*first)->image.size(), QSize(1920, 1200));
    EXPECT_FALSE(h.analyzer.isAnalyzing());

    EXPECT_FALSE(*h.run(browserInput(), t0.addMSecs(29'000))); // cooldown
    auto second = h.run(browserInput(), t0.addSecs(30));
    ASSERT_TRUE(second && *second);
    ASSERT_TRUE((*second)->confirmedEvidence);
    EXPECT_EQ((*second)->confirmedEvidence->name, QStringLiteral("Figma"));

    // With a confirmed observation in the draft the window waits 120 s.
    EXPECT_FALSE(*h.run(browserInput(), t0.addSecs(100), true));
    EXPECT_TRUE(*h.run(browserInput(), t0.addSecs(150), true));
}

TEST(LocalVisualContextAnalyzer, RefusesWithoutClaimingWhatItCannotRead)
{
    Harness h;
    auto noWindow = browserInput();
    noWindow.windowID.reset();
    EXPECT_FALSE(*h.run(noWindow, t0));
    EXPECT_TRUE(h.analyzer.cooldown().lastClaimedAt.empty());

    h.images->available = false;
    EXPECT_FALSE(*h.run(browserInput(), t0));
    EXPECT_TRUE(h.analyzer.cooldown().lastClaimedAt.empty());

    h.images->available = true;
    auto titled = browserInput();
    titled.windowTitle = QStringLiteral("Quarterly roadmap");
    EXPECT_FALSE(*h.run(titled, t0));
    EXPECT_TRUE(h.analyzer.cooldown().lastClaimedAt.empty());
    EXPECT_EQ(h.images->captures, 0);
}

TEST(LocalVisualContextAnalyzer, ABusyAnalyzerAnswersAtOnceWithoutClaiming)
{
    Harness h;
    h.recognizer->lines = {figmaAtTopLeft()};
    std::optional<std::optional<LocalVisualContextAnalyzer::Analysis>> first;
    std::optional<std::optional<LocalVisualContextAnalyzer::Analysis>> second;
    h.analyzer.analyze(browserInput(), {}, {}, t0, false, [&](auto a) { first = a; });
    auto other = browserInput();
    other.windowID = 8;
    h.analyzer.analyze(other, {}, {}, t0, false, [&](auto a) { second = a; });
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    EXPECT_FALSE(h.analyzer.cooldown().lastClaimedAt.contains(8));
    EXPECT_TRUE(waitFor([&] { return first.has_value(); }));
}

TEST(LocalVisualContextAnalyzer, AnotherFrontApplicationMeansNoScreenshotButTheClaimStays)
{
    Harness h;
    frontWindow(h.desktop, 99, 7);
    EXPECT_FALSE(*h.run(browserInput(), t0));
    EXPECT_TRUE(h.analyzer.cooldown().lastClaimedAt.contains(7));
    EXPECT_EQ(h.images->captures, 0);

    // Another window of the same browser came to the front: the sampled one is no longer it,
    // however large; while the sampled one keeps the focus, a larger one does not take its place.
    Harness other;
    frontWindow(other.desktop, 42, 9);
    other.desktop.windows
        = std::vector<WindowListEntry> { { 9, 42, 0, 800.0, 600.0 }, { 7, 42, 0, 1440.0, 900.0 } };
    EXPECT_FALSE(*other.run(browserInput(), t0));
    Harness focused;
    focused.desktop.windows
        = std::vector<WindowListEntry> { { 9, 42, 0, 1600.0, 1000.0 }, { 7, 42, 0, 1440.0, 900.0 } };
    EXPECT_TRUE(*focused.run(browserInput(), t0));
}

TEST(LocalVisualContextAnalyzer, ReferenceNamesAreLookedForInTheWholeWindowFirst)
{
    const VisualTextObservation middle{QStringLiteral("Atlas"), QRectF(0.40, 0.40, 0.2, 0.05), 0.95f};
    FakeRecognizer whole;
    whole.lines = {middle};
    const auto found = LocalVisualContextAnalyzer::recognizeIdentity(QImage(100, 100, QImage::Format_RGB32),
        VisualContextContainer::general, {QStringLiteral("Atlas")}, {}, whole);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("Atlas"));
    EXPECT_EQ(whole.calls, 1); // the chrome pass did not run

    FakeRecognizer chromeOnly;
    chromeOnly.lines = {VisualTextObservation{QStringLiteral("Figma"), QRectF(0.1, 0.5, 0.2, 0.15), 0.9f}};
    const auto chrome = LocalVisualContextAnalyzer::recognizeIdentity(
        QImage(1000, 1000, QImage::Format_RGB32), VisualContextContainer::general, {}, {}, chromeOnly);
    EXPECT_EQ(chromeOnly.calls, 2);
    ASSERT_EQ(chromeOnly.sizes.size(), 2u);
    EXPECT_EQ(chromeOnly.sizes[0], QSize(1000, 280));
    // Made whole outwards, so rounding noise may add a row.
    EXPECT_EQ(chromeOnly.sizes[1].width(), 340);
    EXPECT_NEAR(chromeOnly.sizes[1].height(), 540, 1);
    // A line at y 0.5 of the top band lies at 0.72 + 0.5 * 0.28 = 0.86 of the window.
    ASSERT_TRUE(chrome);
    EXPECT_EQ(chrome->name, QStringLiteral("Figma"));

    FakeRecognizer failing;
    failing.fails = true;
    EXPECT_FALSE(LocalVisualContextAnalyzer::recognizeIdentity(
        QImage(100, 100, QImage::Format_RGB32), VisualContextContainer::general, {}, {}, failing));
}

// The capture service's side: offers, previews, and where a confirmed identity lands.
class VisualHandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ActivityCaptureService::Options options;
        options.isVisualContextEnabled = [this] { return enabled; };
        options.clock = [this] { return now; };
        options.makeIdentifier = [this] { return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(++ids, 12, 10, QLatin1Char('0'))); };
        options.recordDiagnostic = [this](RuntimeDiagnosticEvent event) { diagnostics.push_back(event); };
        options.visualEvidencePreviews = &previews;
        options.analyzeVisualContext = [this](const VisualContextCaptureInput& input, const std::vector<QString>&,
                                           const std::vector<QString>&, const QDateTime&, bool hasConfirmed,
                                           LocalVisualContextAnalyzer::Completion completion) {
            offers.push_back({input, hasConfirmed});
            pending.push_back(std::move(completion));
        };
        service = std::make_unique<ActivityCaptureService>(
            repository,
            [this](const QDateTime& at, double, bool) {
                ActivitySnapshot snapshot = current;
                snapshot.suggestedStartAt = at;
                return ActivitySample(snapshot);
            },
            options);
        QObject::connect(service.get(), &ActivityCaptureService::eventSaved,
            [this](const ActivityCaptureUpdate& update) { updates.push_back(update); });
    }

    static ActivitySnapshot chrome(quint32 window, const QString& title = QStringLiteral("New Tab"))
    {
        ActivitySnapshot s;
        s.identity = ActivityIdentity{CapturedActivityEventType::appActive, QStringLiteral("Google Chrome"),
            QStringLiteral("google-chrome"), title, std::nullopt, window};
        s.appName = QStringLiteral("Google Chrome");
        s.bundleId = QStringLiteral("google-chrome");
        s.windowTitle = title;
        s.processIdentifier = 42;
        s.windowID = window;
        s.access = ActivityCaptureAccess::available;
        return s;
    }

    void tickAt(int seconds)
    {
        now = t0.addSecs(seconds);
        service->captureNow();
    }

    void answer(std::optional<VisualIdentityEvidence> candidate, std::optional<VisualIdentityEvidence> confirmed)
    {
        ASSERT_FALSE(pending.empty());
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        QImage image(4, 4, QImage::Format_RGB32);
        completion(LocalVisualContextAnalyzer::Analysis{candidate, confirmed, image});
    }

    const VisualIdentityEvidence figma{QStringLiteral("Figma"), VisualContextEvidenceRole::productIdentity,
        VisualContextEvidenceProvenance::validatedGeometry};
    std::shared_ptr<FakeActivityEventRepository> repository = std::make_shared<FakeActivityEventRepository>();
    VisualEvidencePreviewStore previews{8, 1 << 20, std::nullopt};
    std::unique_ptr<ActivityCaptureService> service;
    ActivitySnapshot current = chrome(7);
    bool enabled = true;
    QDateTime now = t0;
    int ids = 0;
    std::vector<std::pair<VisualContextCaptureInput, bool>> offers;
    std::vector<LocalVisualContextAnalyzer::Completion> pending;
    std::vector<ActivityCaptureUpdate> updates;
    std::vector<RuntimeDiagnosticEvent> diagnostics;
};

TEST_F(VisualHandOffTest, DisabledMeansNoOfferAndNoPreview)
{
    enabled = false;
    tickAt(0);
    tickAt(40);
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(previews.previews().empty());
}

TEST_F(VisualHandOffTest, OffersCarryHowLongTheDraftLastedAndIdleIsNeverOffered)
{
    tickAt(0);
    tickAt(20);
    tickAt(40);
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers.front().first.stableFor, 0);
    EXPECT_EQ(offers.back().first.stableFor, 40);
    EXPECT_EQ(offers.back().first.windowID, 7u);

    current.identity.eventType = CapturedActivityEventType::idle;
    tickAt(45);
    EXPECT_EQ(offers.size(), 3u);
}

TEST_F(VisualHandOffTest, ACandidateIsOnlyAPreview)
{
    tickAt(0);
    answer(figma, std::nullopt);
    ASSERT_EQ(previews.previews().size(), 1u);
    EXPECT_EQ(previews.previews()[0].decision, VisualEvidenceDecision::awaitingConfirmation);
    EXPECT_TRUE(VisualContextMetadata::observations(repository->rows.begin()->second.metadata).empty());
}

TEST_F(VisualHandOffTest, AConfirmedIdentityLandsInTheOpenDraftAndTravelsWithIt)
{
    tickAt(0);
    const QUuid draft = repository->rows.begin()->first;
    updates.clear();
    answer(figma, figma);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].reason, ActivityCaptureRefreshReason::sampleUpdated);
    EXPECT_EQ(VisualContextMetadata::observations(repository->rows.at(draft).metadata).size(), 1u);

    tickAt(5); // the next sample carries it, and its write stores it again
    EXPECT_EQ(VisualContextMetadata::observations(repository->rows.at(draft).metadata).size(), 1u);
    EXPECT_TRUE(offers.back().second); // the draft now has a confirmed observation
}

TEST_F(VisualHandOffTest, AnAnswerForAClosedDraftGoesIntoItsStoredEvent)
{
    tickAt(0);
    const QUuid closed = repository->rows.begin()->first;
    tickAt(3);
    current = chrome(8, QStringLiteral("Other"));
    tickAt(6); // switch: the first draft closes
    updates.clear();
    answer(figma, figma); // the answer of the tick at 0 s
    EXPECT_EQ(VisualContextMetadata::observations(repository->rows.at(closed).metadata).size(), 1u);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].event.id, closed);
    for (const auto& [id, event] : repository->rows) {
        if (id != closed) {
            EXPECT_TRUE(VisualContextMetadata::observations(event.metadata).empty());
        }
    }
}

TEST_F(VisualHandOffTest, AClosedDraftsEventThatCannotBeReadOrMergedShowsThePlainCauseUntilTheNextReport)
{
    for (const bool loadFails : {true, false}) {
        SCOPED_TRACE(loadFails ? "load fails" : "merge fails");
        repository = std::make_shared<FakeActivityEventRepository>();
        pending.clear();
        current = chrome(7);
        SetUp();
        tickAt(0);
        const QUuid closed = repository->rows.begin()->first;
        current = chrome(8, QStringLiteral("Other"));
        tickAt(5); // the first draft closes
        repository->loadFails = loadFails;
        repository->mergeFails = !loadFails;
        diagnostics.clear();
        updates.clear();
        answer(figma, figma); // the answer of the tick at 0 s

        const ActivityCaptureStatus& status = service->status();
        EXPECT_TRUE(status.isRunning);
        EXPECT_EQ(status.lastError, StorageProblems::sentenceFor(FakeActivityEventRepository::failure));
        EXPECT_NE(status.lastError, FakeActivityEventRepository::failure);
        EXPECT_EQ(diagnostics, std::vector { RuntimeDiagnosticEvent::captureWriteFailed });
        EXPECT_TRUE(updates.empty());
        EXPECT_TRUE(VisualContextMetadata::observations(repository->rows.at(closed).metadata).empty());

        repository->loadFails = repository->mergeFails = false;
        tickAt(10); // nothing was queued: the next report clears the message
        EXPECT_FALSE(service->status().lastError);
        EXPECT_EQ(diagnostics, (std::vector { RuntimeDiagnosticEvent::captureWriteFailed,
                                   RuntimeDiagnosticEvent::captureWriteRecovered }));
    }
}

TEST_F(VisualHandOffTest, ClearingOrWithdrawingConsentVoidsTheAnswer)
{
    tickAt(0);
    service->clearCapturedEvents(t0.addSecs(-60), t0.addSecs(60));
    answer(figma, figma);
    EXPECT_TRUE(previews.previews().empty());

    tickAt(10);
    enabled = false;
    answer(figma, figma);
    EXPECT_TRUE(previews.previews().empty());
}

TEST_F(VisualHandOffTest, ACarryNeedsTheSameWindow)
{
    ActivitySnapshot withIdentity = chrome(7);
    withIdentity.metadata = VisualContextMetadata::appending(figma, t0, {});
    current = withIdentity;
    tickAt(0);
    current = chrome(7);
    tickAt(5);
    const auto& stored = repository->rows.begin()->second.metadata;
    EXPECT_EQ(VisualContextMetadata::observations(stored).size(), 1u);
}

} // namespace
