#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The order and clock texts of the blocks a report request sends.
namespace ReportFields {

// A block with its start in milliseconds, the key of the report order.
struct OrderedBlock {
    qint64 startKey = 0;
    const TimeBlock* block = nullptr;
};
// Keeps the first `limit` blocks by start, then by identifier text, in that order, without
// sorting the rest.
void keepEarliest(std::vector<OrderedBlock>& blocks, std::size_t limit);
// The calendar's "HH:mm" and "yyyy-MM-dd" of a moment, without building a date formatter.
QString clockText(const QDateTime& moment, const Calendar& calendar);
QString dayText(const QDateTime& moment, const Calendar& calendar);

} // namespace ReportFields
