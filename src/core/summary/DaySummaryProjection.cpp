#include "core/summary/DaySummaryProjection.h"

#include "core/recognition/EventLabelAppCatalog.h"
#include "core/text/LocalizedTextOrder.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString unassignedID = QStringLiteral("unassigned");

double countedSeconds(double seconds)
{
    return std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
}

double blockDuration(const TimeBlock& block, const QDateTime& now)
{
    const QDateTime end = block.endAt.value_or(now);
    return countedSeconds(static_cast<double>(block.startAt.msecsTo(end)) / 1000.0);
}

bool isPending(const TimeBlock& block)
{
    switch (block.state) {
    case TimeBlockState::needsConfirmation:
    case TimeBlockState::idle:
    case TimeBlockState::mergeSuggested:
        return true;
    case TimeBlockState::confirmed:
    case TimeBlockState::recording:
    case TimeBlockState::deviated:
    case TimeBlockState::skipped:
        return false;
    }
    return false;
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The colour of the first project of `themes` with each identifier.
QHash<QUuid, ThemeColorToken> resolvedTokens(const std::vector<Theme>& themes)
{
    QHash<QUuid, ThemeColorToken> tokens;
    for (const Theme& theme : themes)
        if (!tokens.contains(theme.id))
            tokens.insert(theme.id, theme.colorToken);
    return tokens;
}

// Items kept in first-seen order; the sort below gives the list its order.
class ItemTable {
public:
    DaySummaryProjection::Item& at(const QString& key)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd())
            return m_items[*found];
        m_index.insert(key, m_items.size());
        DaySummaryProjection::Item& item = m_items.emplace_back();
        item.id = key;
        return item;
    }

    // A project's item, keyed by its identifier's text, written once per project rather
    // than once per block: no other key is the text of an identifier.
    DaySummaryProjection::Item& at(const QUuid& project)
    {
        const auto found = m_projects.constFind(project);
        if (found != m_projects.constEnd())
            return m_items[*found];
        m_projects.insert(project, m_items.size());
        DaySummaryProjection::Item& item = m_items.emplace_back();
        item.id = uuidText(project);
        return item;
    }

    std::vector<DaySummaryProjection::Item> sorted(const LocalizedTextOrder& order, std::size_t limit) &&
    {
        std::erase_if(m_items, [](const DaySummaryProjection::Item& item) { return !(item.seconds > 0); });
        std::stable_sort(m_items.begin(), m_items.end(), [&order](const auto& a, const auto& b) {
            if (a.seconds != b.seconds)
                return a.seconds > b.seconds;
            return order.lessThan(a.title, b.title);
        });
        if (m_items.size() > limit)
            m_items.resize(limit);
        return std::move(m_items);
    }

    bool anyPositive() const
    {
        return std::any_of(m_items.begin(), m_items.end(), [](const auto& item) { return item.seconds > 0; });
    }

private:
    QHash<QString, std::size_t> m_index;
    QHash<QUuid, std::size_t> m_projects;
    std::vector<DaySummaryProjection::Item> m_items;
};

std::vector<DaySummaryProjection::Item> projectDistribution(const std::vector<const TimeBlock*>& blocks,
    const QDateTime& now, const QHash<QUuid, ThemeColorToken>& tokens, const LocalizedTextOrder& order)
{
    ItemTable table;
    for (const TimeBlock* block : blocks) {
        const double d = blockDuration(*block, now);
        if (!(d > 0))
            continue;
        const auto shares = block->projectAllocations();
        if (shares.empty()) {
            auto& item = table.at(unassignedID);
            item.title = QStringLiteral("未归类");
            item.colorToken = ThemeColorToken::unconfirmed;
            item.seconds += d;
            continue;
        }
        for (const auto& share : shares) {
            auto& item = table.at(share.theme.id);
            item.seconds += d * share.fraction;
            item.title = share.theme.name;
            item.colorToken = tokens.value(share.theme.id, share.theme.colorToken);
        }
    }
    return std::move(table).sorted(order, std::numeric_limits<std::size_t>::max());
}

std::vector<DaySummaryProjection::Item> evidenceItems(const std::vector<ActivityEvent>& activityEvents,
    const std::vector<const TimeBlock*>& fallbackBlocks, const LocalizedTextOrder& order,
    DaySummaryProjection::KnownApplications& known)
{
    auto add = [](ItemTable& table, const QString& key, const std::optional<double>& duration) {
        auto& item = table.at(key);
        item.title = key;
        item.colorToken = ThemeColorToken::unconfirmed;
        item.seconds += countedSeconds(duration.value_or(0));
    };
    // Time in this program or another time tracker is the user looking at their time, not
    // what they worked in: the recognizer leaves it unresolved, and it ranks nowhere here.
    ItemTable primary;
    for (const ActivityEvent& event : activityEvents) {
        for (const ActivityEventApp& app : event.apps) {
            if (!known.isTimeAwareness(app.name, app.bundleId))
                add(primary, app.name, app.duration);
        }
    }
    if (primary.anyPositive())
        return std::move(primary).sorted(order, DaySummaryProjection::evidenceLimit);

    ItemTable fallback;
    for (const TimeBlock* block : fallbackBlocks) {
        for (const Evidence& line : block->evidence) {
            if (line.kind == EvidenceKind::url
                || (line.kind == EvidenceKind::app && !EventLabelAppCatalog::isTimeAwareness(line.title, std::nullopt)))
                add(fallback, line.title, line.duration);
        }
    }
    return std::move(fallback).sorted(order, DaySummaryProjection::evidenceLimit);
}

} // namespace

bool DaySummaryProjection::KnownApplications::isTimeAwareness(
    const QString& name, const std::optional<QString>& bundleId)
{
    // A day's lane names the same few applications many times; each is looked up once.
    const std::pair<QString, QString> key { name, bundleId.value_or(QString()) };
    if (const auto found = m_known.constFind(key); found != m_known.cend())
        return *found;
    // However many names pass by, the answers kept stay few.
    if (m_known.size() >= 4096)
        m_known.clear();
    const bool answer = EventLabelAppCatalog::isTimeAwareness(name, bundleId);
    m_known.insert(key, answer);
    return answer;
}

DaySummaryProjection DaySummaryProjection::make(const std::vector<TimeBlock>& blocks,
    const std::vector<ActivityEvent>& activityEvents, const std::vector<Theme>& themes, const QDateTime& now,
    const QString& localeName)
{
    KnownApplications known;
    return make(blocks, activityEvents, themes, now, localeName, known);
}

DaySummaryProjection DaySummaryProjection::make(const std::vector<TimeBlock>& blocks,
    const std::vector<ActivityEvent>& activityEvents, const std::vector<Theme>& themes, const QDateTime& now,
    const QString& localeName, KnownApplications& known)
{
    std::vector<const TimeBlock*> counted;
    counted.reserve(blocks.size());
    for (const TimeBlock& block : blocks) {
        if (block.isVisibleInZedeRivi())
            counted.push_back(&block);
    }

    QHash<QUuid, ThemeColorToken> tokens;
    if (!themes.empty()) {
        tokens = resolvedTokens(themes);
    } else {
        std::vector<Theme> carried;
        for (const TimeBlock* block : counted) {
            for (const auto& share : block->projectAllocations())
                carried.push_back(share.theme);
        }
        tokens = resolvedTokens(carried);
    }

    DaySummaryProjection result;
    for (const TimeBlock* block : counted) {
        const double d = blockDuration(*block, now);
        result.recordedSeconds += d;
        if (isPending(*block)) {
            result.pendingSeconds += d;
            ++result.pendingCount;
        }
    }
    const LocalizedTextOrder order(localeName);
    result.projects = projectDistribution(counted, now, tokens, order);
    result.evidence = evidenceItems(activityEvents, counted, order, known);
    return result;
}
