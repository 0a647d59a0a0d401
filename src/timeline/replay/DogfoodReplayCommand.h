#pragma once

#include "core/Calendar.h"
#include "core/recognition/EventLabelBoundaryReplayRow.h"
#include "core/recognition/EventLabelRecognitionReplayRow.h"
#include "timeline/TimeBlockGranularityProfile.h"
#include "timeline/replay/HistoricalGeneratedGapRepair.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

// The developer replay of the block generator on one stored day ("--dogfood-replay"):
// prints what the current generator drafts and, on request, fills one uncovered stretch.
namespace DogfoodReplayCommand {

struct Options {
    QString dateText;
    std::optional<QString> databasePath;
    TimeBlockGranularityProfile granularity = TimeBlockGranularityProfile::moreContinuous;
    std::optional<QString> repairStartText;
    std::optional<QString> repairEndText;
    bool apply = false;

    friend bool operator==(const Options&, const Options&) = default;
};

// A refusal of the command line; `what()` is the English text the developer sees.
class CommandError : public std::runtime_error {
public:
    enum class Kind {
        invalidDate,
        invalidGranularity,
        invalidRepairTime,
        unknownArgument,
        missingDate,
        invalidRepairRange,
        applyRequiresRepairGap,
        applyRequiresDatabasePath,
    };

    CommandError(Kind kind, const QString& value = {});

    Kind kind() const { return m_kind; }
    const QString& value() const { return m_value; }
    QString description() const { return QString::fromUtf8(what()); }
    friend bool operator==(const CommandError& a, const CommandError& b)
    {
        return a.m_kind == b.m_kind && a.m_value == b.m_value;
    }

private:
    Kind m_kind;
    QString m_value;
};

// Where the run takes the present, the zone, the default file and its output from.
struct Environment {
    QDateTime now;
    Calendar calendar;
    std::function<QString()> defaultDatabasePath;
    std::function<void(const QString&)> printLine; // standard output, one line
    std::function<void(const QString&)> printWarning; // standard error, one line
    // Standard output, one line given as its UTF-8 bytes; unset, such lines go to printLine.
    std::function<void(std::string_view)> printUtf8Line;
    // Where a run leaves the day it built (events, rows, draft) when it ends, however it
    // ends; a process that exits right after gives that memory back whole instead of
    // freeing it piece by piece. Unset, the run frees it before it returns.
    std::function<void(std::shared_ptr<void>)> keepUntilExit;
};

// `arguments` excludes the program name; throws CommandError. The calendar's zone tells
// which instants the day and the repair times name.
Options parse(const QStringList& arguments, const Calendar& calendar);

// Local midnight of a strict "yyyy-MM-dd" day, or none.
std::optional<QDateTime> date(const QString& dayText, const Calendar& calendar);
// "HH:mm:ss" or "HH:mm" on that day, or none.
std::optional<QDateTime> repairTime(const QString& dayText, const QString& timeText, const Calendar& calendar);

// Opens the file read-only, replays the day and prints the report; with a repair gap plans
// it, and with `apply` writes exactly the printed plan in one transaction. Throws
// CommandError, PersistenceError or HistoricalGeneratedGapRepair::Error.
void run(const Options& options, const Environment& environment);

void printGapBoundaryDiagnostics(const std::vector<EventLabelGapReplayRow>& rows,
    TimeBlockGranularityProfile profile, const Environment& environment);
void printRecognitionRuleDiagnostics(
    const std::vector<EventLabelRecognitionReplayRow>& rows, const Environment& environment);
void printRepairPlan(const HistoricalGeneratedGapRepairPlan& plan, bool applying, const Environment& environment);

// Returns the exit status when the arguments ask for the replay: 0 after the report, 1
// after the one "Dogfood replay failed: " line on standard error. Never throws.
std::optional<int> runIfRequested(const QStringList& arguments, const Environment& environment);

} // namespace DogfoodReplayCommand
