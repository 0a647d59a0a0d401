#pragma once

#include "core/Calendar.h"
#include "core/IdentifierSource.h"
#include "core/TimeBlock.h"

#include <QString>

// The user-correction evidence line every review operation appends, and the settling of a
// block the user corrected. Titles are read back as correction signals, so they are exact.
namespace TimeBlockCorrections {

inline const QString arrow = QStringLiteral(" -> ");

// A userCorrection line with a fresh identifier and no duration.
Evidence line(const QString& title, const QString& detail, const IdentifierSource& newIdentifier);
void append(
    TimeBlock& block, const QString& title, const QString& detail, const IdentifierSource& newIdentifier);

// "09:00–10:30" (en dash), in the calendar's zone.
QString timeRangeText(const QDateTime& start, const QDateTime& end, const Calendar& calendar);


} // namespace TimeBlockCorrections
