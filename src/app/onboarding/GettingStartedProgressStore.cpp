#include "app/onboarding/GettingStartedProgressStore.h"

#include "app/preferences/PreferenceStore.h"

#include <algorithm>

GettingStartedProgressStore::GettingStartedProgressStore(
    PreferenceStore& defaults, QSet<QString> validTopicIDs, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_valid(std::move(validTopicIDs))
{
    // Anything but a list of texts reads as nothing stored.
    if (const auto stored = m_defaults.value(QString::fromLatin1(key))) {
        if (const auto* list = std::get_if<QStringList>(&*stored)) {
            for (const QString& id : *list) {
                if (m_valid.contains(id))
                    m_completed.insert(id);
            }
        }
    }
}

double GettingStartedProgressStore::progressFraction() const
{
    return m_valid.isEmpty() ? 0.0 : double(m_completed.size()) / double(m_valid.size());
}

void GettingStartedProgressStore::setCompleted(bool completed, const QString& topicID)
{
    if (!m_valid.contains(topicID))
        return;
    if (completed)
        m_completed.insert(topicID);
    else
        m_completed.remove(topicID);
    QStringList sorted(m_completed.begin(), m_completed.end());
    std::sort(sorted.begin(), sorted.end());
    m_defaults.setValue(QString::fromLatin1(key), sorted);
    Q_EMIT changed();
}

std::optional<GettingStartedGuideTopic> GettingStartedProgressStore::nextTopic() const
{
    for (const auto& topic : GettingStartedGuideContent::guidedTopicOrder()) {
        if (!m_completed.contains(topic.id))
            return topic;
    }
    return std::nullopt;
}
