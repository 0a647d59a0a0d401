#include "timeline/replay/DogfoodReplayCommand.h"

#include "core/DefaultThemes.h"
#include "core/DefaultTodayData.h"
#include "core/HistoricalZedeRiviDayBoundary.h"
#include "core/Json.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "timeline/replay/RecognitionReplay.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include <sys/stat.h>

namespace DogfoodReplayCommand {

namespace {

constexpr double idleGapThreshold = 300;
const QString replaySwitch = QStringLiteral("--dogfood-replay");

QString describe(CommandError::Kind kind, const QString& value)
{
    using Kind = CommandError::Kind;
    switch (kind) {
    case Kind::invalidDate:
        return QStringLiteral("Invalid date '%1'. Use YYYY-MM-DD.").arg(value);
    case Kind::invalidGranularity:
        return QStringLiteral("Invalid granularity '%1'. Use finer, balanced, or more-continuous.").arg(value);
    case Kind::invalidRepairTime:
        return QStringLiteral("Invalid repair time '%1'. Use HH:mm or HH:mm:ss.").arg(value);
    case Kind::unknownArgument:
        return QStringLiteral("Unknown argument '%1'.").arg(value);
    case Kind::missingDate:
        return QStringLiteral("Missing date. Usage: Keltari --dogfood-replay YYYY-MM-DD [--db PATH] [--granularity "
                              "finer|balanced|more-continuous] [--repair-gap HH:mm HH:mm] [--apply]");
    case Kind::invalidRepairRange:
        return QStringLiteral("Repair gap end must be later than its start.");
    case Kind::applyRequiresRepairGap:
        return QStringLiteral("--apply requires --repair-gap START END.");
    case Kind::applyRequiresDatabasePath:
        return QStringLiteral("Applying a repair requires an explicit --db PATH.");
    }
    return {};
}

struct DayFields {
    int year, month, day;
};

// The day text read strictly as "yyyy-MM-dd", as a date formatter reads it. Read in UTC, which
// skips no hour: a day whose local midnight the clock skips is still a day.
std::optional<DayFields> dayFields(const QString& dayText)
{
    static const Calendar utc(QStringLiteral("UTC"));
    const auto day = utc.parse(dayText, QStringLiteral("yyyy-MM-dd"));
    if (!day)
        return std::nullopt;
    const Calendar::Fields f = utc.fields(*day);
    return DayFields { f.year, f.month, f.day };
}

// "HH:mm" and "yyyy-MM-dd HH:mm:ss" in the calendar's zone, with ASCII digits; the report
// prints thousands of them, so they are made from the fields rather than by a formatter.
QString timeText(const QDateTime& moment, const Calendar& calendar)
{
    const Calendar::Fields f = calendar.fields(moment);
    if (f.hour < 0 || f.hour > 99 || f.minute < 0 || f.minute > 99)
        return QString::asprintf("%02d:%02d", f.hour, f.minute);
    const char16_t text[] = { char16_t(u'0' + f.hour / 10), char16_t(u'0' + f.hour % 10), u':',
        char16_t(u'0' + f.minute / 10), char16_t(u'0' + f.minute % 10) };
    return QString(reinterpret_cast<const QChar*>(text), 5);
}

QString fullTimestamp(const QDateTime& moment, const Calendar& calendar)
{
    const Calendar::Fields f = calendar.fields(moment);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

QString minutesText(double seconds)
{
    return QString::asprintf("%.1f", seconds / 60.0);
}

// What a run builds for its report, kept together so that it can be handed over whole.
struct BuiltDay {
    std::vector<CapturedActivityEvent> events;
    std::optional<LocalRuleEventLabelRecognizer> recognizer;
    std::vector<TimeBlockCorrectionSignal> correctionSignals;
    std::vector<Theme> themes;
    TimeBlockDraftGenerator::ReplayedDay replayed;
    std::vector<TimeBlock> visible;
};

} // namespace

CommandError::CommandError(Kind kind, const QString& value)
    : std::runtime_error(describe(kind, value).toStdString())
    , m_kind(kind)
    , m_value(value)
{
}

std::optional<QDateTime> date(const QString& dayText, const Calendar& calendar)
{
    const auto fields = dayFields(dayText);
    if (!fields)
        return std::nullopt;
    // Noon always exists, so a day whose midnight is skipped still has a first moment.
    const auto noon = calendar.date(fields->year, fields->month, fields->day, 12);
    if (!noon)
        return std::nullopt;
    const Calendar::Fields check = calendar.fields(*noon);
    if (check.year != fields->year || check.month != fields->month || check.day != fields->day)
        return std::nullopt;
    return calendar.startOfDay(*noon);
}

std::optional<QDateTime> repairTime(const QString& dayText, const QString& timeText, const Calendar& calendar)
{
    if (!date(dayText, calendar))
        return std::nullopt;
    // The day and the time joined by one space, read strictly with seconds, then without; a
    // time the clock skips that day names no instant.
    const QString joined = dayText + QLatin1Char(' ') + timeText;
    for (const QString& pattern : { QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm") }) {
        if (const auto moment = calendar.parse(joined, pattern))
            return moment;
    }
    return std::nullopt;
}

Options parse(const QStringList& arguments, const Calendar& calendar)
{
    using Kind = CommandError::Kind;
    Options options;
    bool hasDate = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& token = arguments[i];
        const bool hasNext = i + 1 < arguments.size();
        if (token == replaySwitch) {
            if (!hasNext)
                throw CommandError(Kind::missingDate);
            options.dateText = arguments[++i];
            hasDate = true;
        } else if (token == QLatin1String("--db")) {
            if (!hasNext)
                throw CommandError(Kind::unknownArgument, token);
            options.databasePath = arguments[++i];
        } else if (token == QLatin1String("--granularity")) {
            if (!hasNext)
                throw CommandError(Kind::unknownArgument, token);
            const QString& value = arguments[++i];
            const auto profile = Json::enumFromName<TimeBlockGranularityProfile>(value);
            if (!profile)
                throw CommandError(Kind::invalidGranularity, value);
            options.granularity = *profile;
        } else if (token == QLatin1String("--repair-gap")) {
            if (i + 2 >= arguments.size())
                throw CommandError(Kind::unknownArgument, token);
            options.repairStartText = arguments[i + 1];
            options.repairEndText = arguments[i + 2];
            i += 2;
        } else if (token == QLatin1String("--apply")) {
            options.apply = true;
        } else {
            throw CommandError(Kind::unknownArgument, token);
        }
    }

    if (!hasDate)
        throw CommandError(Kind::missingDate);
    if (!date(options.dateText, calendar))
        throw CommandError(Kind::invalidDate, options.dateText);
    if (options.apply) {
        if (!options.repairStartText || !options.repairEndText)
            throw CommandError(Kind::applyRequiresRepairGap);
        if (!options.databasePath)
            throw CommandError(Kind::applyRequiresDatabasePath);
    }
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    if (options.repairStartText && !(start = repairTime(options.dateText, *options.repairStartText, calendar)))
        throw CommandError(Kind::invalidRepairTime, *options.repairStartText);
    if (options.repairEndText && !(end = repairTime(options.dateText, *options.repairEndText, calendar)))
        throw CommandError(Kind::invalidRepairTime, *options.repairEndText);
    if (start && end && !(*start < *end))
        throw CommandError(Kind::invalidRepairRange);
    return options;
}


void printGapBoundaryDiagnostics(const std::vector<EventLabelGapReplayRow>& rows,
    TimeBlockGranularityProfile profile, const Environment& environment)
{
    std::vector<EventLabelGapReplayRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const EventLabelGapReplayRow& a, const EventLabelGapReplayRow& b) {
        if (a.startAt != b.startAt)
            return a.startAt < b.startAt;
        return a.endAt < b.endAt;
    });
    const QString profileText = Json::enumName(profile);
    environment.printLine(QString());
    environment.printLine(QStringLiteral("Gap boundary diagnostics: %1").arg(sorted.size()));
    environment.printLine(QStringLiteral("gap_start gap_end minutes decision reason profile"));
    for (const EventLabelGapReplayRow& row : sorted) {
        environment.printLine(QStringList { timeText(row.startAt, environment.calendar),
            timeText(row.endAt, environment.calendar),
            minutesText(static_cast<double>(row.startAt.msecsTo(row.endAt)) / 1000.0), Json::enumName(row.decision),
            Json::enumName(row.reason), profileText }
                .join(QLatin1Char(' ')));
    }
}

// Json::enumName's text (ASCII), appended without a string of its own.
template <typename E>
void appendName(std::string& text, E value)
{
    for (const auto& [v, name] : Json::EnumNames<E>::entries) {
        if (v == value) {
            text.append(name);
            return;
        }
    }
}

// QString::number's decimal text, appended without a string of its own.
void appendNumber(std::string& text, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// Json::uuidText's text (ASCII), appended without a string of its own.
void appendUuid(std::string& text, const QUuid& id)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    char buffer[36];
    char* out = buffer;
    const auto hex = [&](std::uint64_t value, int bytes) {
        for (int shift = bytes * 8 - 4; shift >= 0; shift -= 4)
            *out++ = digits[(value >> shift) & 0x0F];
    };
    hex(id.data1, 4);
    *out++ = '-';
    hex(id.data2, 2);
    *out++ = '-';
    hex(id.data3, 2);
    *out++ = '-';
    hex((std::uint64_t(id.data4[0]) << 8) | id.data4[1], 2);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        hex(id.data4[i], 1);
    text.append(buffer, sizeof buffer);
}

// The text's UTF-8 bytes, appended; ASCII (every built-in rule's identifier) without a
// conversion of its own.
void appendUtf8(std::string& text, const QString& value)
{
    const QChar* characters = value.constData();
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (characters[i].unicode() >= 0x80) {
            const QByteArray bytes = value.toUtf8();
            text.append(bytes.constData(), static_cast<size_t>(bytes.size()));
            return;
        }
    }
    const size_t at = text.size();
    text.resize(at + static_cast<size_t>(size));
    char* out = text.data() + at;
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>(characters[i].unicode());
}

void printUtf8Line(const Environment& environment, std::string_view line)
{
    if (environment.printUtf8Line)
        environment.printUtf8Line(line);
    else
        environment.printLine(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

// A diagnostic's line after the event's start and identifier.
void appendDiagnostic(std::string& text, const EventLabelRecognitionRuleDiagnostic& diagnostic)
{
    appendUtf8(text, diagnostic.ruleID);
    text.push_back(' ');
    appendName(text, diagnostic.decision);
    text.push_back(' ');
    if (diagnostic.reason)
        appendName(text, *diagnostic.reason);
    else
        text.push_back('-');
    text.push_back(' ');
    for (size_t k = 0; k < diagnostic.matchedEvidence.size(); ++k) {
        if (k > 0)
            text.push_back(',');
        appendName(text, diagnostic.matchedEvidence[k]);
    }
    text.push_back(' ');
    appendName(text, diagnostic.specificity);
    text.push_back(' ');
    appendName(text, diagnostic.source);
    text.push_back(' ');
    appendNumber(text, diagnostic.supportCount);
    text.push_back(' ');
    appendNumber(text, diagnostic.catalogVersion);
}

void printRecognitionRuleDiagnostics(
    const std::vector<EventLabelRecognitionReplayRow>& rows, const Environment& environment)
{
    size_t count = 0;
    for (const auto& row : rows)
        count += row.ruleDiagnostics.size();
    environment.printLine(QString());
    environment.printLine(QStringLiteral("Recognition rule diagnostics: %1").arg(count));
    environment.printLine(
        QStringLiteral("event_start event_id rule decision reason evidence specificity source support catalog"));
    // Rows come in time order, so many share the minute of the row before; alike events
    // carry equal diagnostics, and a day has few distinct sets of them, so the last few sets'
    // texts are kept, the latest first. Every line is written as UTF-8 bytes into one buffer:
    // a day prints thousands of them. Only the rule's identifier can hold more than ASCII.
    struct WrittenSet {
        const std::vector<EventLabelRecognitionRuleDiagnostic>* diagnostics;
        std::vector<std::string> tails;
    };
    constexpr size_t keptSets = 8;
    std::vector<WrittenSet> written;
    qint64 lastMinute = std::numeric_limits<qint64>::min();
    QByteArray start;
    std::string line;
    for (const auto& row : rows) {
        const qint64 minute = row.effectiveStartAt.toMSecsSinceEpoch() / 60'000;
        if (row.ruleDiagnostics.empty())
            continue;
        if (minute != lastMinute || row.effectiveStartAt.toMSecsSinceEpoch() < 0) {
            start = timeText(row.effectiveStartAt, environment.calendar).toUtf8();
            lastMinute = minute;
        }
        auto set = std::find_if(written.begin(), written.end(),
            [&](const WrittenSet& kept) { return *kept.diagnostics == row.ruleDiagnostics; });
        if (set == written.end()) {
            WrittenSet made { &row.ruleDiagnostics, std::vector<std::string>(row.ruleDiagnostics.size()) };
            for (size_t k = 0; k < made.tails.size(); ++k)
                appendDiagnostic(made.tails[k], row.ruleDiagnostics[k]);
            if (written.size() == keptSets)
                written.pop_back();
            written.insert(written.begin(), std::move(made));
        } else if (set != written.begin()) {
            std::rotate(written.begin(), set, set + 1);
        }
        const std::vector<std::string>& tails = written.front().tails;
        line.assign(start.constData(), static_cast<size_t>(start.size()));
        line.push_back(' ');
        appendUuid(line, row.eventID);
        line.push_back(' ');
        const size_t prefix = line.size();
        for (const std::string& tail : tails) {
            line.resize(prefix);
            line.append(tail);
            printUtf8Line(environment, line);
        }
    }
}

void printRepairPlan(const HistoricalGeneratedGapRepairPlan& plan, bool applying, const Environment& environment)
{
    const Calendar& calendar = environment.calendar;
    const auto span = [&](const TimeBlock& block) {
        return Json::uuidText(block.id) + QLatin1Char(' ') + fullTimestamp(block.startAt, calendar)
            + QStringLiteral(" - ") + fullTimestamp(block.endAt.value_or(block.startAt), calendar);
    };
    environment.printLine(QString());
    environment.printLine(QStringLiteral("Historical Generated Gap Repair"));
    environment.printLine(QStringLiteral("Mode: ") + (applying ? QStringLiteral("APPLY") : QStringLiteral("DRY RUN")));
    environment.printLine(QStringLiteral("Target: ") + fullTimestamp(plan.target.start, calendar) + QStringLiteral(" - ")
        + fullTimestamp(plan.target.end, calendar));
    environment.printLine(QStringLiteral("Replace generated blocks:"));
    for (const TimeBlock& block : plan.replacedBlocks)
        environment.printLine(QStringLiteral("- ") + span(block));
    environment.printLine(QStringLiteral("Insert current drafts:"));
    for (const TimeBlock& block : plan.selectedDrafts)
        environment.printLine(QStringLiteral("- ") + span(block) + QLatin1Char(' ') + block.title);
    environment.printLine(QStringLiteral("Added target coverage: ") + minutesText(plan.affectedCoverage)
        + QStringLiteral(" minutes"));
}

void run(const Options& options, const Environment& environment)
{
    const Calendar& calendar = environment.calendar;
    const auto dayStart = date(options.dateText, calendar);
    if (!dayStart)
        throw CommandError(CommandError::Kind::invalidDate, options.dateText);
    const QDateTime dayEnd = calendar.startOfDay(calendar.addingDays(1, *dayStart));
    if (!dayEnd.isValid() || !(*dayStart < dayEnd))
        throw CommandError(CommandError::Kind::invalidDate, options.dateText);

    const QString path = options.databasePath ? *options.databasePath : environment.defaultDatabasePath();
    // Regular files only: opening a FIFO or a device would wait for ever. stat never opens it.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw std::runtime_error("Database does not exist: " + path.toStdString());
    if (!S_ISREG(status.st_mode))
        throw std::runtime_error("the database " + path.toStdString() + " is not a regular file");
    const auto built = std::make_shared<BuiltDay>();
    const auto handOver = qScopeGuard([&] {
        if (!environment.keepUntilExit)
            return;
        try {
            environment.keepUntilExit(built);
        } catch (...) {
            // Not kept: freed here as without a keeper.
        }
    });
    // One read of each kind: nothing is worth keeping for a later call. No stage of the
    // replay reads the events' captured metadata; it is still read, so a file whose
    // metadata does not decode fails as before.
    SQLiteRepositoryEnvironment once;
    once.reusesWork = false;
    once.keepsEventMetadata = false;
    SQLiteZedeRiviRepository store(SQLiteZedeRiviRepository::ReadOnly { path, true }, std::move(once));

    std::vector<EventLabelRecognitionRule> rules;
    try {
        rules = store.loadRecognitionRules();
    } catch (const std::exception& error) {
        environment.printWarning(
            QStringLiteral("Recognition rules unavailable; using built-in catalog: ") + QString::fromUtf8(error.what()));
        rules.clear();
    }
    if (rules.empty())
        rules = EventLabelRecognitionRuleCatalog::rules();
    const LocalRuleEventLabelRecognizer& recognizer = built->recognizer.emplace(std::move(rules));
    // After the rules: a file whose rules cannot be read warns of them, then fails here.
    const std::vector<CapturedActivityEvent>& events = built->events = store.loadActivityEvents(*dayStart, dayEnd);

    const QDateTime signalsSince = calendar.addingDays(-14, *dayStart);
    const std::vector<TimeBlockCorrectionSignal>& correctionSignals = built->correctionSignals
        = store.loadCorrectionSignals(signalsSince.isValid() ? signalsSince : *dayStart, 100);
    const QDateTime replayNow = calendar.isSameDay(*dayStart, environment.now) ? environment.now : dayEnd.addSecs(-1);
    const std::vector<Theme>& themes = built->themes
        = DefaultTodayData::emptyToday(*dayStart, calendar, DefaultTodayData::themes()).themes;

    // One recognition serves the report (which prints no boundary rows) and the draft; neither
    // reads the captured metadata.
    const TimeBlockDraftGenerator::ReplayedDay& replayed = built->replayed = TimeBlockDraftGenerator::replayAndDraft(
        TimeBlockDraftGenerator::recognizeEvents(events, themes, recognizer, std::nullopt, replayNow, calendar,
            RecognitionDiagnostics::kept, TimeBlockDraftGenerator::CapturedMetadata::left),
        themes, correctionSignals, options.granularity, idleGapThreshold, replayNow, calendar);
    const RecognitionReplay& replay = replayed.replay;
    const std::optional<GeneratedTodayFlowDraft>& draft = replayed.draft;

    const QString profileText = Json::enumName(options.granularity);
    environment.printLine(QStringLiteral("Time Block Dogfood Replay"));
    environment.printLine(QStringLiteral("Date: ") + options.dateText);
    environment.printLine(QStringLiteral("Profile: ") + profileText);
    environment.printLine(QStringLiteral("Events: %1").arg(events.size()));
    if (!draft) {
        environment.printLine(QStringLiteral("No draft generated."));
        printRecognitionRuleDiagnostics(replay.recognitionRows, environment);
        return;
    }

    // A past day's open away stretch is the night or a day away, which no one is asked about.
    const bool pastDay = !calendar.isSameDay(*dayStart, environment.now);
    std::vector<TimeBlock>& visible = built->visible;
    for (const TimeBlock& block : draft->blocks) {
        if (block.isVisibleInZedeRivi() && !(pastDay && HistoricalZedeRiviDayBoundary::isOpenAwayBlock(block)))
            visible.push_back(block);
    }
    std::stable_sort(
        visible.begin(), visible.end(), [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });
    const auto seconds = [&](const TimeBlock& block) {
        const QDateTime end = block.endAt.value_or(replayNow);
        return std::max(static_cast<double>(block.startAt.msecsTo(end)) / 1000.0, 1.0);
    };
    size_t semantic = 0, pendingUser = 0, shortBlocks = 0, recording = 0;
    for (const TimeBlock& block : visible) {
        if (block.state != TimeBlockState::idle && block.state != TimeBlockState::recording)
            ++semantic;
        if (block.state == TimeBlockState::needsConfirmation || block.state == TimeBlockState::idle
            || block.state == TimeBlockState::mergeSuggested)
            ++pendingUser;
        if (seconds(block) < 300)
            ++shortBlocks;
        if (block.state == TimeBlockState::recording)
            ++recording;
    }

    environment.printLine(QStringLiteral("Correction signals loaded: %1").arg(correctionSignals.size()));
    environment.printLine(QStringLiteral("Replay uses the current TimeBlockDraftGenerator and does not persist changes."));
    environment.printLine(QString());
    environment.printLine(QStringLiteral("visible semantic pending_user short_lt5 recording"));
    environment.printLine(QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(visible.size())
                              .arg(semantic)
                              .arg(pendingUser)
                              .arg(shortBlocks)
                              .arg(recording));
    environment.printLine(QString());
    environment.printLine(QStringLiteral("final_start final_end minutes label status secondary title"));
    for (const TimeBlock& block : visible) {
        environment.printLine(QStringList { timeText(block.startAt, calendar),
            timeText(block.endAt.value_or(replayNow), calendar), minutesText(seconds(block)),
            Json::enumName(block.label), Json::enumName(block.state),
            block.secondaryLabel ? Json::enumName(*block.secondaryLabel) : QStringLiteral("-"), block.title }
                .join(QLatin1Char(' ')));
    }
    printGapBoundaryDiagnostics(replay.gapRows, options.granularity, environment);
    printRecognitionRuleDiagnostics(replay.recognitionRows, environment);

    if (!options.repairStartText || !options.repairEndText)
        return;
    const auto start = repairTime(options.dateText, *options.repairStartText, calendar);
    const auto end = repairTime(options.dateText, *options.repairEndText, calendar);
    if (!start)
        throw CommandError(CommandError::Kind::invalidRepairTime, *options.repairStartText);
    if (!end)
        throw CommandError(CommandError::Kind::invalidRepairTime, *options.repairEndText);
    std::vector<TimeBlock> persisted = store.loadTimeBlocks(*dayStart, dayEnd);
    // A stored block of another day that carries a draft's identifier would make the insert
    // fail; the plan has to know it to replace it or to refuse.
    QSet<QUuid> known;
    for (const TimeBlock& block : persisted)
        known.insert(block.id);
    for (const TimeBlock& draftBlock : draft->blocks) {
        if (known.contains(draftBlock.id))
            continue;
        if (auto stored = store.loadTimeBlock(draftBlock.id)) {
            known.insert(stored->id);
            persisted.push_back(std::move(*stored));
        }
    }
    const HistoricalGeneratedGapRepairPlan plan
        = HistoricalGeneratedGapRepair::makePlan(persisted, draft->blocks, { *start, *end });
    const bool applying = options.apply && options.databasePath;
    printRepairPlan(plan, applying, environment);
    if (!applying)
        return;

    // Drafts are never user-edited; one that is would be stored as the user's own work.
    if (std::any_of(plan.selectedDrafts.begin(), plan.selectedDrafts.end(),
            [](const TimeBlock& block) { return block.isUserEdited; }))
        throw std::logic_error("A generated draft is marked user-edited.");
    SQLiteZedeRiviRepository writer(*options.databasePath);
    std::vector<QUuid> replacing;
    for (const TimeBlock& block : plan.replacedBlocks)
        replacing.push_back(block.id);
    writer.replaceGeneratedBlocks(replacing, plan.selectedDrafts);
    environment.printLine(QStringLiteral("Repair applied."));
}

std::optional<int> runIfRequested(const QStringList& arguments, const Environment& environment)
{
    if (!arguments.contains(replaySwitch))
        return std::nullopt;
    try {
        run(parse(arguments, environment.calendar), environment);
        return 0;
    } catch (const std::exception& error) {
        environment.printWarning(QStringLiteral("Dogfood replay failed: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        environment.printWarning(QStringLiteral("Dogfood replay failed: unknown error"));
    }
    return 1;
}

} // namespace DogfoodReplayCommand
