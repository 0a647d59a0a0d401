#pragma once

#include "app/onboarding/GettingStartedGuideContent.h"

#include <QObject>
#include <QSet>

#include <optional>

class PreferenceStore;

// Which guide topics the user ticked, kept under "gettingStarted.completedTopicIDs" as a
// sorted list; only the guide's current topics are accepted, so ids of retired topics
// vanish with the next change. Main thread only.
class GettingStartedProgressStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* key = "gettingStarted.completedTopicIDs";

    GettingStartedProgressStore(PreferenceStore& defaults, QSet<QString> validTopicIDs, QObject* parent = nullptr);

    const QSet<QString>& completedTopicIDs() const { return m_completed; }
    int completedCount() const { return int(m_completed.size()); }
    double progressFraction() const;
    bool isCompleted(const QString& topicID) const { return m_completed.contains(topicID); }
    void setCompleted(bool completed, const QString& topicID);
    // The first topic of the guided order not yet ticked.
    std::optional<GettingStartedGuideTopic> nextTopic() const;

Q_SIGNALS:
    void changed();

private:
    PreferenceStore& m_defaults;
    QSet<QString> m_valid;
    QSet<QString> m_completed;
};
