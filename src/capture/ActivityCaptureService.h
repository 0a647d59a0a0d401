#pragma once

#include "capture/ActivityCaptureUpdate.h"
#include "capture/ActivitySample.h"
#include "capture/visual/LocalVisualContextAnalyzer.h"
#include "core/ActivityCaptureStatus.h"
#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/diagnostics/RuntimeDiagnosticEvent.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ActivityEventRepository;
class VisualEvidencePreviewStore;

// Turns the 5-second samples of the user's activity into captured activity events.
//
// One draft is open at a time: a sample of the same activity extends it, a sample of
// another closes it where the new activity began and opens the next. The open draft is
// rewritten as one row at every tick, so stored events trail the present by one tick at
// most and a crash loses no more than that. A failed closing write waits in a bounded
// queue that is retried, oldest first, at the start of every tick; while the queue is
// full no samples are taken.
//
//   tick:      t0        t1        t2 (switch)        t3
//   draft A:   [t0, t0]  [t0, t1]  [t0, t2] closed
//   draft B:                       [t2, t2]           [t2, t3]
//
// An away starts at the last input: what was recorded after it (a window that came to the
// front by itself, the tail of the one before) is cut back there. A tick that comes more
// than six periods after the last sample (the process was stopped, the machine slept
// unseen) ends the open draft at that sample; the time between belongs to no event. A tick
// earlier than the last sample (the clock was set back) ends the open draft at that sample too,
// and what follows starts at the new clock: where it lands on time already stored, the status
// names that stretch until the clock has passed it.
//
// Main thread only. Status and update signals are emitted synchronously inside the step
// that reports them; their receivers must not call back into the service.
class ActivityCaptureService : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using VisualAnalysis = std::function<void(const VisualContextCaptureInput& input,
        const std::vector<QString>& ignoredTargets, const std::vector<QString>& referenceNames, const QDateTime& at,
        bool hasConfirmedObservation, LocalVisualContextAnalyzer::Completion completion)>;
    using SampleFunction
        = std::function<ActivitySample(const QDateTime& now, double idleThreshold, bool visualContextEnabled)>;

    struct Options {
        double sampleInterval = 5.0; // seconds
        double idleThreshold = 120.0; // seconds
        int pendingClosureCapacity = 32; // values below 1 act as 1
        // A sample that finds no front application asks once more after this long before it
        // records none (X11 names no active window for a moment during a switch); 0: never.
        int frontApplicationRereadMilliseconds = 0;
        std::function<bool()> isPaused; // asked at every tick; absent: never paused
        std::function<bool()> isVisualContextEnabled; // absent: disabled
        Clock clock; // absent: the system clock
        std::function<QUuid()> makeIdentifier; // absent: random identifiers
        // Where state changes are logged; absent: the process-wide runtime event log.
        std::function<void(RuntimeDiagnosticEvent)> recordDiagnostic;
        // The on-device analysis of the front window; absent: no sample is ever analysed.
        VisualAnalysis analyzeVisualContext;
        std::function<std::vector<QString>()> visualContextIgnoredTargets; // absent: none
        std::function<std::vector<QString>()> visualContextReferenceNames; // absent: none
        VisualEvidencePreviewStore* visualEvidencePreviews = nullptr; // absent: the shared store
        // What became of the database file this run (see ActivityCaptureStatus::storageNotice),
        // asked at every status; absent: nothing.
        std::function<std::optional<QString>()> storageNotice;
        // The zone the status's times are told in; absent: UTC.
        std::function<Calendar()> calendar;
    };

    ActivityCaptureService(std::shared_ptr<ActivityEventRepository> repository, SampleFunction sample,
        Options options, QObject* parent = nullptr);
    ~ActivityCaptureService() override;

    // Starts the repeating timer and takes the first sample at once; later calls do nothing.
    void start();
    // One capture tick.
    void captureNow();
    // The tick taken when the user quits, once started: the user is at the machine, so a return
    // from an away is recorded as the next tick would record it. No window is analysed. It returns
    // once what it wrote is on the disk.
    void captureBeforeQuit();
    // Closes the open draft at the given time (tracking paused).
    void stopCurrentEvent(const QDateTime& at);
    // Deletes the stored events that start in [from, to) and forgets what the service still
    // holds of them. Throws the repository's error, leaving queue and draft untouched.
    void clearCapturedEvents(const QDateTime& from, const QDateTime& to);

    const ActivityCaptureStatus& status() const { return m_status; }
    bool isStarted() const { return m_timer.isActive(); }
    const std::vector<CapturedActivityEvent>& pendingClosures() const { return m_pendingClosures; }
    std::optional<QUuid> currentDraftID() const;
    std::optional<QDateTime> currentDraftStartedAt() const;
    // Raised by every clearing, so results about samples taken before it can be dropped.
    quint64 visualGeneration() const { return m_visualGeneration; }

Q_SIGNALS:
    void statusChanged(const ActivityCaptureStatus& status);
    void eventSaved(const ActivityCaptureUpdate& update);

private:
    void capture(bool mayAnalyzeVisualContext);
    // The part of a tick after the sample was taken.
    void record(const QDateTime& now, ActivitySample sample, bool mayAnalyzeVisualContext);
    // The second read of a sample that found no front application, on the timer.
    void finishFrontApplicationReread();
    void cancelFrontApplicationReread();

    struct Draft {
        QUuid id;
        ActivityIdentity identity;
        QDateTime startedAt;
        std::optional<ActivitySnapshot> lastSnapshot;
        bool needsFullRefresh = true;
    };

    // Ends the open draft at the last sample when this tick comes long after it.
    void closeAfterSamplingGap(const QDateTime& now);
    // Ends the open draft at the last sample when this tick comes before it (the clock was set
    // back), so what follows starts at the new clock; no start floor stays after the clock.
    void closeAfterClockSetBack(const QDateTime& now);
    // Cuts what this run recorded after `awayStart` back to it: events that began at or
    // after it are deleted, the one running across it ends there.
    void cutBackToAwayStart(const QDateTime& awayStart);
    // Forgets the switch-closed events that ended at or before the last input.
    void forgetClosedBefore(const QDateTime& lastInput);
    CapturedActivityEvent eventFor(const Draft& draft, const QDateTime& endAt, const ActivitySnapshot* snapshot) const;
    // The latest end, within [from, to], of the stored events overlapping that span.
    QDateTime latestStoredEnd(const QDateTime& from, const QDateTime& to) const;
    // A closing write passes no snapshot; a write that announces nothing passes no reason.
    bool save(const Draft& draft, const QDateTime& endAt, const ActivitySnapshot* snapshot,
        std::optional<ActivityCaptureRefreshReason> reason);
    void retryPendingClosures(const QDateTime& now);
    // What became of the syncs that bring the last writes to the disk after they returned: a
    // failure is told like a failed write, and what it may have lost is queued to be written again.
    void takeAppendedEventSync();
    void updateStatus(bool isRunning, ActivityCaptureAccess access, const std::optional<QDateTime>& capturedAt);
    // Visual context: the identity carried along one draft, the offer of a sample and the
    // answer, which lands in the open draft or in the stored event of a closed one.
    void carryVisualIdentity(ActivitySnapshot& sample) const;
    void analyzeVisualContextIfNeeded(const ActivitySnapshot& sample, const QDateTime& at);
    void receiveVisualAnalysis(const std::optional<LocalVisualContextAnalyzer::Analysis>& analysis,
        quint64 generation, const QDateTime& at, const Draft& draft, const QString& appName,
        const VisualContextCaptureInput& input);
    void reportVisualStorageFailure(const QString& message);
    void reportUnchanged(); // the stored flag, access and last capture, with the current error
    // Stores and sends a status that differs from the stored one, logging what changed.
    void publishStatus(const ActivityCaptureStatus& next, bool writeFailing);
    // A failed repository call in the words the status shows, never SQLite's own text.
    static QString failureMessage(const std::exception& error);
    void clearResolvedError();
    bool isQueueFull() const;

    std::shared_ptr<ActivityEventRepository> m_repository;
    SampleFunction m_sample;
    Options m_options;

    QTimer m_timer;
    // While a sample waits for its second read: its moment and whether it may be analysed.
    QTimer m_reread;
    std::optional<QDateTime> m_rereadAt;
    bool m_rereadMayAnalyze = false;
    std::optional<Draft> m_currentDraft;
    std::optional<QDateTime> m_captureStartFloor;
    std::optional<QDateTime> m_lastSampleAt;
    // Events this run closed at a switch that still end after the latest input seen: an away
    // found later may begin before their end.
    std::vector<CapturedActivityEvent> m_closedSinceInput;
    std::vector<CapturedActivityEvent> m_pendingClosures;
    bool m_isBackpressured = false;
    std::optional<QString> m_persistenceError;
    // The last sync of written events failed, in the words the status shows; told while no
    // write fails (m_persistenceError), until a sync of their writes again goes through.
    std::optional<QString> m_syncError;
    std::optional<QUuid> m_failedActiveDraftID;
    // What the last switch's closing write stored, until an update carries it.
    std::optional<CapturedActivityEvent> m_closedSinceUpdate;
    std::optional<CaptureSessionProblem> m_sessionProblem;
    std::optional<QString> m_notice;
    // After the clock was set back: the stretch where new events land on stored ones, and its words.
    struct ClockSetBack {
        QDateTime until;
        QString notice;
    };
    std::optional<ClockSetBack> m_clockSetBack;
    quint64 m_visualGeneration = 0;
    bool m_reportedWriteFailure = false; // the stored status shows a storage failure
    ActivityCaptureStatus m_status;
};
