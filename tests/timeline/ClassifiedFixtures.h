#pragma once

#include "TimelineFixtures.h"
#include "timeline/ClassifiedEvent.h"
#include "timeline/LabelDistribution.h"

// Classified events built by hand, for the stages after recognition.
namespace Fixture {

struct Classified {
    ClassifiedEvent value;

    Classified(const QString& name, const QDateTime& start, const QDateTime& end)
    {
        value.event = Event(name, start, end);
        value.startAt = start;
        value.endAt = end;
        value.belief = EventLabelBelief::unresolved();
    }
    Classified& label(TimeBlockLabel l, double p = 1.0)
    {
        value.belief = EventLabelBelief::make({ { l, p } }, 1.0 - p, {});
        value.classification.label = l;
        value.classification.title = directionDisplayName(l);
        value.classification.confidence = ConfidenceLevel::medium;
        value.classification.theme = Theme { stableDirectionLabelID(l).value_or(QUuid()),
            directionDisplayName(l), ThemeColorToken::focus, false };
        return *this;
    }
    Classified& anchor(const QString& a)
    {
        value.contextAnchor = a;
        return *this;
    }
    Classified& tool(AppToolType t)
    {
        value.objectiveToolType = t;
        return *this;
    }
    Classified& idle(std::optional<EventLabelSystemFact> fact = EventLabelSystemFact::idle)
    {
        value.classification.isIdle = true;
        value.classification.title = QStringLiteral("离开电脑");
        value.systemFact = fact;
        value.event.eventType = CapturedActivityEventType::idle;
        return *this;
    }
    Classified& meeting()
    {
        value.isMeetingEvidence = true;
        return *this;
    }
    Classified& excluded()
    {
        value.excludesFromSemanticEvidence = true;
        return *this;
    }
    Classified& app(const QString& name)
    {
        value.event.appName = name;
        return *this;
    }
    Classified& title(const QString& t)
    {
        value.event.windowTitle = t;
        return *this;
    }
    Classified& host(const QString& h)
    {
        value.event.url = QUrl(QStringLiteral("https://") + h);
        return *this;
    }
    operator ClassifiedEvent() const { return value; }
};

// Back-to-back events of `seconds` each from `start`, all alike but for their names.
inline std::vector<ClassifiedEvent> stretch(const QString& prefix, const QDateTime& start, int count,
    int seconds, const std::function<void(Classified&)>& shape)
{
    std::vector<ClassifiedEvent> events;
    for (int i = 0; i < count; ++i) {
        Classified e(prefix + QString::number(i), start.addSecs(qint64(i) * seconds),
            start.addSecs(qint64(i + 1) * seconds));
        shape(e);
        events.push_back(e);
    }
    return events;
}

inline std::vector<ClassifiedEvent> join(
    std::vector<ClassifiedEvent> a, const std::vector<ClassifiedEvent>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace Fixture
