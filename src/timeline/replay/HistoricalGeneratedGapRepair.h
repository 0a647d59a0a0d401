#pragma once

#include "core/TimeBlock.h"
#include "core/planning/DateInterval.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <stdexcept>
#include <vector>

// Which drafts fill an uncovered stretch of a past day, which generated blocks they
// replace, and the day afterwards.
struct HistoricalGeneratedGapRepairPlan {
    DateInterval target; // half-open: touching intervals do not overlap
    std::vector<TimeBlock> selectedDrafts; // ascending start
    std::vector<TimeBlock> replacedBlocks; // ascending start, never user-edited
    std::vector<TimeBlock> finalBlocks; // ascending start
    double affectedCoverage = 0; // seconds of the target's gaps the drafts cover

    friend bool operator==(const HistoricalGeneratedGapRepairPlan&, const HistoricalGeneratedGapRepairPlan&) = default;
};

namespace HistoricalGeneratedGapRepair {

// A refusal; `what()` is the English description shown to the developer.
class Error : public std::runtime_error {
public:
    enum class Kind { userEditedOverlap, invalidTarget, targetAlreadyCovered, noDraftCoversGap };

    static Error userEditedOverlap(std::vector<QUuid> blockIDs);
    static Error invalidTarget();
    static Error targetAlreadyCovered();
    static Error noDraftCoversGap();

    Kind kind() const { return m_kind; }
    const std::vector<QUuid>& blockIDs() const { return m_blockIDs; }
    QString description() const { return QString::fromUtf8(what()); }
    friend bool operator==(const Error& a, const Error& b) { return a.m_kind == b.m_kind && a.m_blockIDs == b.m_blockIDs; }

private:
    Error(Kind kind, const QString& description, std::vector<QUuid> blockIDs = {});

    Kind m_kind;
    std::vector<QUuid> m_blockIDs;
};

// Plans the repair or throws Error. Pure: reads nothing but its arguments.
HistoricalGeneratedGapRepairPlan makePlan(
    const std::vector<TimeBlock>& existingBlocks, const std::vector<TimeBlock>& draftBlocks, const DateInterval& target);

} // namespace HistoricalGeneratedGapRepair
