#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

// Everything one block's evidence projection needs, as copies, so that it can run on a
// worker thread without touching the store.
struct DetachedTimeBlockEvidenceProjectionRequest {
    struct Event {
        QUuid id;
        CapturedActivityEventType eventType = CapturedActivityEventType::appActive;
        QDateTime startedAt;
        std::optional<QDateTime> endedAt;
        std::optional<QString> appName;
        std::optional<QString> bundleID;
        std::optional<QString> windowTitle;
        std::optional<QUrl> url;
        std::optional<QString> browserTitle;
        std::optional<double> idleSeconds;
        std::map<QString, QString> metadata;

        static Event of(const CapturedActivityEvent& event);
        CapturedActivityEvent captured() const;
        friend bool operator==(const Event&, const Event&) = default;
    };
    struct ProjectTheme {
        QUuid id;
        QString name;
        ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
        bool isArchived = false;

        static ProjectTheme of(const Theme& theme);
        Theme theme() const;
        friend bool operator==(const ProjectTheme&, const ProjectTheme&) = default;
    };

    QDateTime blockStartAt;
    std::optional<QDateTime> blockEndAt; // none for the open recording block
    std::vector<Event> events; // the day's events that may overlap the block, in the store's order
    std::vector<ProjectTheme> themes;
    std::shared_ptr<const EventLabelRecognizing> recognizer;
    QDateTime now;
    // Where the shown present is past the day's drafted now: the drafted now, at which the
    // store's own projection (project learning's signature) reads the block, so the signature
    // handed back matches the one the store computes.
    std::optional<QDateTime> signatureNow;

    // The request for `block` over the day's events, projects, a recognizer of its own and
    // the shown present `now`; `signatureNow` as above. Only the events that can lie inside the block are copied: the
    // projection ignores the rest, and the copy is taken on the main thread.
    static DetachedTimeBlockEvidenceProjectionRequest of(const TimeBlock& block,
        const std::vector<CapturedActivityEvent>& dayEvents, const std::vector<Theme>& themes,
        std::shared_ptr<const EventLabelRecognizing> recognizer, const QDateTime& now,
        std::optional<QDateTime> signatureNow = std::nullopt);

    // Throws TaskCancelledError once `stop` is requested, before and while it works.
    TimeBlockEvidenceProjection run(std::stop_token stop) const;

    // Runs the request on the global pool; `done` runs on `receiver`'s thread unless the
    // returned cancel function ran first or `receiver` is gone. Cancelling stops the work.
    static std::function<void()> start(DetachedTimeBlockEvidenceProjectionRequest request, QObject* receiver,
        std::function<void(const TimeBlockEvidenceProjection&)> done);
};
