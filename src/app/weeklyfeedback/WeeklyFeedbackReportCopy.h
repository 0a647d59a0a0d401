#pragma once

#include "app/online/reports/WeeklyFeedbackReport.h"

#include <QString>

// The weekly report as the plain text the copy button puts on the clipboard: two heading
// lines, then the overall view, the insights and the suggestions under fixed titles, blocks
// separated by a blank line. Kinds, versions and sources never appear.
namespace WeeklyFeedbackReportCopy {

QString plainText(const WeeklyFeedbackReport& report);

} // namespace WeeklyFeedbackReportCopy
