#pragma once

#include "core/ShellSection.h"

#include <QSet>
#include <QString>

#include <vector>

struct GettingStartedGuideTopic {
    QString id;
    QString title;
    QString detail;
    QString actionTitle;
    ShellSection destination = ShellSection::zedeRivi;
    bool operator==(const GettingStartedGuideTopic&) const = default;
};

struct GettingStartedGuideSection {
    QString id;
    QString title;
    std::vector<GettingStartedGuideTopic> topics;
    bool operator==(const GettingStartedGuideSection&) const = default;
};

// The guide's fixed content: three sections of nine topics, and the order in which the
// guide proposes them (the set-up topic, shown first, comes last).
namespace GettingStartedGuideContent {

const std::vector<GettingStartedGuideSection>& sections();
const QSet<QString>& allTopicIDs();
int topicCount();
const std::vector<GettingStartedGuideTopic>& guidedTopicOrder();
// The guided order over `sections` with `ids`; identifiers without a topic are skipped.
std::vector<GettingStartedGuideTopic> guidedOrder(
    const std::vector<GettingStartedGuideSection>& sections, const std::vector<QString>& ids);

} // namespace GettingStartedGuideContent
