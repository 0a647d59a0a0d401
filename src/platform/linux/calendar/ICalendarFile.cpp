#include "platform/linux/calendar/ICalendarFile.h"

#include <libical/ical.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct IteratorDeleter {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

// Safety limit of generated instances per event, so a rule that never reaches the range
// (or a hostile file) cannot keep the main thread busy.
constexpr int maximumStepsPerEvent = 200000;

QString text(const char* value) { return value ? QString::fromUtf8(value).trimmed() : QString(); }

// One DTSTART/DTEND/RECURRENCE-ID value with the zone it is read in.
struct ZonedTime {
    icaltimetype time = icaltime_null_time();
    icaltimezone* fileZone = nullptr; // from the text's VTIMEZONE
    std::optional<Calendar> databaseZone; // from ICU's zone database
};

class Reader {
public:
    Reader(icalcomponent* root, const Calendar& calendar)
        : m_root(root)
        , m_calendar(calendar)
    {
    }

    ZonedTime zoned(icalproperty* property) const
    {
        ZonedTime result;
        if (!property)
            return result;
        result.time = icalvalue_get_datetime(icalproperty_get_value(property));
        if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
            const char* name = icalparameter_get_tzid(tzid);
            if (name) {
                result.fileZone = icalcomponent_get_timezone(m_root, name);
                // Not in the file: the system's zone database, through libical, else ICU's.
                if (!result.fileZone)
                    result.fileZone = icaltimezone_get_builtin_timezone(name);
                if (!result.fileZone)
                    result.databaseZone = databaseZone(QString::fromUtf8(name));
            }
        }
        return result;
    }

    // The moment of a wall time in the zone of `zone`.
    std::optional<QDateTime> moment(const icaltimetype& time, const ZonedTime& zone) const
    {
        if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
            return std::nullopt;
        if (time.is_date)
            return m_calendar.date(time.year, time.month, time.day);
        if (icaltime_is_utc(time))
            return QDateTime(
                QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second), Qt::UTC);
        if (zone.fileZone) {
            icaltimetype copy = time;
            return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(copy, zone.fileZone), Qt::UTC);
        }
        const Calendar& wall = zone.databaseZone ? *zone.databaseZone : m_calendar;
        return wall.date(time.year, time.month, time.day, time.hour, time.minute, time.second);
    }

    // A moment as a wall time of the zone, for starting a rule's iterator near the range.
    icaltimetype wallTime(const QDateTime& at, const ZonedTime& zone, const icaltimetype& like) const
    {
        icaltimetype result;
        if (icaltime_is_utc(like)) {
            result = icaltime_from_timet_with_zone(at.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
        } else if (zone.fileZone) {
            result = icaltime_from_timet_with_zone(at.toSecsSinceEpoch(), 0, zone.fileZone);
        } else {
            const auto f = (zone.databaseZone ? *zone.databaseZone : m_calendar).fields(at);
            result = icaltime_null_time();
            result.year = f.year;
            result.month = f.month;
            result.day = f.day;
            result.hour = f.hour;
            result.minute = f.minute;
            result.second = f.second;
        }
        result.is_date = like.is_date;
        result.zone = like.zone;
        return result;
    }

private:
    // One calendar per zone name; none for a name no database knows (read as floating).
    std::optional<Calendar> databaseZone(const QString& name) const
    {
        const auto found = m_zones.constFind(name);
        if (found != m_zones.constEnd())
            return *found;
        std::optional<Calendar> zone;
        try {
            zone.emplace(name);
        } catch (...) {
        }
        m_zones.insert(name, zone);
        return zone;
    }

    mutable QHash<QString, std::optional<Calendar>> m_zones;
    icalcomponent* m_root;
    const Calendar& m_calendar;
};

QString instanceKey(const QString& uid, const QDateTime& start)
{
    return uid + QLatin1Char('|') + QString::number(start.toSecsSinceEpoch());
}

// The text's lines for libical's parser, one at a time, so that a parse stops at the read's
// deadline or when it is cancelled rather than running through a large file.
struct LineSource {
    const QByteArray* text = nullptr;
    qsizetype position = 0;
    const ICalendarFile::Limits* limits = nullptr;
    int sinceCheck = 0;
    std::optional<ICalendarBoundError::Bound> stopped;
};

char* nextLine(char* out, size_t size, void* data)
{
    auto* source = static_cast<LineSource*>(data);
    const QByteArray& text = *source->text;
    if (source->stopped || source->position >= text.size() || size < 2)
        return nullptr;
    if (++source->sinceCheck >= 256) {
        source->sinceCheck = 0;
        const ICalendarFile::Limits& limits = *source->limits;
        if (limits.cancelled && limits.cancelled->load(std::memory_order_relaxed))
            source->stopped = ICalendarBoundError::Bound::cancelled;
        else if (limits.deadline.hasExpired())
            source->stopped = ICalendarBoundError::Bound::time;
        if (source->stopped)
            return nullptr;
    }
    // As libical's own string reader: up to and including a newline, at most size - 1 bytes.
    const qsizetype room = qsizetype(size) - 1;
    const qsizetype newline = text.indexOf('\n', source->position);
    const qsizetype end = std::min(newline < 0 ? text.size() : newline + 1, source->position + room);
    std::memcpy(out, text.constData() + source->position, size_t(end - source->position));
    out[end - source->position] = '\0';
    source->position = end;
    return out;
}

} // namespace

namespace ICalendarFile {

struct Parsed::Data {
    std::unique_ptr<icalcomponent, ComponentDeleter> root;
    QString calendarTitle;
};

Parsed::Parsed(const QByteArray& data, const QString& fallbackTitle, const Limits& limits)
    : m_data(std::make_unique<Data>())
{

    static const bool nonFatal = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)nonFatal;
    if (!data.contains("BEGIN:VCALENDAR"))
        throw ICalendarFormatError("not an iCalendar text");
    auto& root = m_data->root;
    LineSource source { &data, 0, &limits, 0, std::nullopt };
    {
        icalparser* parser = icalparser_new();
        icalparser_set_gen_data(parser, &source);
        root.reset(icalparser_parse(parser, nextLine));
        icalparser_free(parser);
    }
    icalerror_clear_errno();
    if (source.stopped)
        throw ICalendarBoundError(*source.stopped);
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        throw ICalendarFormatError("not an iCalendar calendar");

    QString calendarTitle = fallbackTitle;
    for (icalproperty* p = icalcomponent_get_first_property(root.get(), ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(root.get(), ICAL_X_PROPERTY)) {
        if (qstrcmp(icalproperty_get_x_name(p), "X-WR-CALNAME") == 0) {
            const QString name = text(icalproperty_get_x(p));
            if (!name.isEmpty())
                calendarTitle = name;
        }
    }

    m_data->calendarTitle = calendarTitle;
}

Parsed::~Parsed() = default;

std::vector<LocalCalendarEvent> Parsed::instances(
    const QDateTime& from, const QDateTime& to, const Calendar& calendar, const Limits& limits) const
{
    // The clock and the flag are read every few hundred steps only.
    int sinceCheck = 0;
    auto check = [&] {
        if (++sinceCheck < 256)
            return;
        sinceCheck = 0;
        if (limits.cancelled && limits.cancelled->load(std::memory_order_relaxed))
            throw ICalendarBoundError(ICalendarBoundError::Bound::cancelled);
        if (limits.deadline.hasExpired())
            throw ICalendarBoundError(ICalendarBoundError::Bound::time);
    };
    icalcomponent* rootComponent = m_data->root.get();
    const QString& calendarTitle = m_data->calendarTitle;
    Reader reader(rootComponent, calendar);
    std::vector<icalcomponent*> events;
    QSet<QString> changedInstances; // instances that a RECURRENCE-ID component replaces
    for (icalcomponent* c = icalcomponent_get_first_component(rootComponent, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(rootComponent, ICAL_VEVENT_COMPONENT)) {
        check();
        events.push_back(c);
        if (icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            const ZonedTime zone = reader.zoned(rid);
            if (const auto at = reader.moment(zone.time, zone))
                changedInstances.insert(instanceKey(text(icalcomponent_get_uid(c)), *at));
        }
    }

    std::vector<LocalCalendarEvent> result;
    for (icalcomponent* event : events) {
        check();
        const QString uid = text(icalcomponent_get_uid(event));
        const ZonedTime start = reader.zoned(icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY));
        const auto firstStart = reader.moment(start.time, start);
        if (!firstStart) {
            if (limits.unreadableEvents)
                ++*limits.unreadableEvents;
            continue;
        }
        const bool isAllDay = start.time.is_date;
        // The length of every instance: DTEND, else DURATION, else a day for a date.
        qint64 lengthSeconds = isAllDay ? 86400 : 0;
        if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
            const ZonedTime endZone = reader.zoned(end);
            if (const auto endAt = reader.moment(endZone.time, endZone))
                lengthSeconds = firstStart->secsTo(*endAt);
        } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
            lengthSeconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
        }
        QString title = text(icalcomponent_get_summary(event));
        if (title.isEmpty())
            title = QStringLiteral("无标题事件");
        const bool cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
        const bool isOverride
            = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;

        QSet<qint64> excluded;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const ZonedTime zone = reader.zoned(p);
            if (const auto at = reader.moment(zone.time, zone))
                excluded.insert(at->toSecsSinceEpoch());
        }

        auto add = [&](const QDateTime& instanceStart) {
            const QDateTime instanceEnd = instanceStart.addSecs(lengthSeconds);
            if (instanceEnd < from || instanceStart >= to)
                return;
            if (excluded.contains(instanceStart.toSecsSinceEpoch()))
                return;
            if (!isOverride && changedInstances.contains(instanceKey(uid, instanceStart)))
                return;
            if (result.size() >= limits.maximumInstances)
                throw ICalendarBoundError(ICalendarBoundError::Bound::instances);
            result.push_back(LocalCalendarEvent {
                uid + QLatin1Char('|') + DayPlanCalendarProjection::referenceSecondsText(instanceStart),
                title, instanceStart, instanceEnd, calendarTitle, isAllDay, cancelled });
        };

        icalproperty* rule
            = isOverride ? nullptr : icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        if (!rule) {
            add(*firstStart);
            continue;
        }
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        std::unique_ptr<icalrecur_iterator, IteratorDeleter> iterator(
            icalrecur_iterator_new(recurrence, start.time));
        if (!iterator) {
            add(*firstStart);
            continue;
        }
        // Skip ahead to the range when the rule allows it (a counted rule must be walked).
        const QDateTime lookFrom = from.addSecs(-std::max<qint64>(lengthSeconds, 0) - 86400);
        if (recurrence.count == 0 && lookFrom > *firstStart)
            icalrecur_iterator_set_start(iterator.get(), reader.wallTime(lookFrom, start, start.time));
        for (int step = 0; step < maximumStepsPerEvent; ++step) {
            check();
            const icaltimetype next = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(next))
                break;
            const auto at = reader.moment(next, start);
            if (!at)
                break;
            if (*at >= to)
                break;
            add(*at);
        }
    }
    return result;
}

std::vector<LocalCalendarEvent> instances(const QByteArray& text, const QString& fallbackTitle,
    const QDateTime& from, const QDateTime& to, const Calendar& calendar, const Limits& limits)
{
    return Parsed(text, fallbackTitle, limits).instances(from, to, calendar, limits);
}

} // namespace ICalendarFile
