#include "ui/records/RecordsListProjection.h"

#include "core/text/ShownText.h"

#include "core/TimeBlockLabel.h"
#include "core/recognition/AppToolType.h"
#include "core/recognition/EventLabelAppCatalog.h"
#include "core/text/TextContainment.h"

#include <QUrl>

#include <functional>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

// --- formats ---

struct RecordsListFormat::Formatters {
    std::unique_ptr<icu::DateFormat> time;
    std::unique_ptr<icu::DateFormat> date;
};

namespace {

QString formatWith(icu::DateFormat* formatter, const QDateTime& moment)
{
    if (!formatter || !moment.isValid())
        return {};
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

} // namespace

RecordsListFormat::RecordsListFormat(const QString& localeName, const QString& timeZoneId)
    : m_localeName(localeName)
    , m_timeZoneId(timeZoneId)
    , m_formatters(std::make_unique<Formatters>())
{
    const icu::Locale locale(localeName.toUtf8().constData());
    m_formatters->time.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    m_formatters->date.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
    const icu::UnicodeString zone(
        reinterpret_cast<const UChar*>(timeZoneId.utf16()), static_cast<int32_t>(timeZoneId.size()));
    for (auto* f : { m_formatters->time.get(), m_formatters->date.get() }) {
        if (f)
            f->adoptTimeZone(icu::TimeZone::createTimeZone(zone));
    }
}

RecordsListFormat::~RecordsListFormat() = default;

QString RecordsListFormat::time(const QDateTime& moment) const
{
    if (!moment.isValid())
        return {};
    const qint64 key = moment.toMSecsSinceEpoch();
    if (const auto found = m_timeTexts.constFind(key); found != m_timeTexts.cend())
        return *found;
    // A long session visits many days; past a few days' moments the texts start over.
    if (m_timeTexts.size() >= 65536)
        m_timeTexts.clear();
    return *m_timeTexts.insert(key, formatWith(m_formatters->time.get(), moment));
}
QString RecordsListFormat::date(const QDateTime& moment) const
{
    return formatWith(m_formatters->date.get(), moment);
}

// --- projection ---

namespace RecordsListProjector {

namespace {

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> texts)
{
    for (const auto& t : texts) {
        if (auto found = nonEmpty(t))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> host(const CapturedActivityEvent& event)
{
    if (!event.url)
        return std::nullopt;
    return nonEmpty(event.url->host(QUrl::FullyDecoded));
}

RecordsListItem::Kind kindOf(CapturedActivityEventType type)
{
    switch (type) {
    case CapturedActivityEventType::appActive:
    case CapturedActivityEventType::urlActive:
        return RecordsListItem::Kind::app;
    case CapturedActivityEventType::idle:
        return RecordsListItem::Kind::idle;
    case CapturedActivityEventType::sleep:
        return RecordsListItem::Kind::sleep;
    case CapturedActivityEventType::lockScreen:
        return RecordsListItem::Kind::lockScreen;
    }
    return RecordsListItem::Kind::app;
}

QString recognitionText(const std::optional<AppCategoryAssignment>& category)
{
    if (!category)
        return QStringLiteral("系统事实");
    if (category->isPersonal)
        return QStringLiteral("个人规则");
    if (category->isContextClassified)
        return QStringLiteral("按上下文判断");
    if (!category->label)
        return QStringLiteral("未分类");
    return QStringLiteral("专用默认");
}

} // namespace

QString searchableText(const CapturedActivityEvent& event)
{
    QStringList parts;
    for (const auto& part :
        { nonEmpty(event.appName), nonEmpty(event.windowTitle), nonEmpty(event.browserTitle), host(event) }) {
        if (part)
            parts.push_back(*part);
    }
    return parts.join(QLatin1Char(' '));
}

double duration(const CapturedActivityEvent& event, const QDateTime& now)
{
    if (event.eventType == CapturedActivityEventType::idle && event.idleSeconds) {
        const double seconds = *event.idleSeconds;
        return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    }
    const QDateTime end = event.endedAt.value_or(now);
    const double seconds = event.startedAt.msecsTo(end) / 1000.0;
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

QString durationText(double rawSeconds)
{
    // A duration that is not finite counts as none before any integer conversion.
    const double bounded = std::isfinite(rawSeconds) && rawSeconds > 0 ? std::min(rawSeconds, 9.0e15) : 0;
    const auto s = static_cast<long long>(std::floor(bounded));
    if (s < 60)
        return QString::number(s) + QStringLiteral("s");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral("m ") + QString::number(s % 60) + QStringLiteral("s");
    return QString::number(s / 3600) + QStringLiteral("h ") + QString::number((s % 3600) / 60)
        + QStringLiteral("m");
}

QString displayName(const CapturedActivityEvent& event)
{
    switch (event.eventType) {
    case CapturedActivityEventType::idle:
        return QStringLiteral("Idle");
    case CapturedActivityEventType::sleep:
        return QStringLiteral("睡眠");
    case CapturedActivityEventType::lockScreen:
        return QStringLiteral("锁屏");
    default:
        return nonEmpty(event.appName).value_or(QStringLiteral("未知 App"));
    }
}

namespace {

// What a row says about its application; the same for every event of that application.
struct ApplicationFacts {
    QString toolTypeText;
    AppCategoryAssignment category;
    std::optional<AppCategoryIdentity> identity;
};

ApplicationFacts applicationFacts(const CapturedActivityEvent& event, const AppCategoryCatalog& catalog)
{
    return { displayName(EventLabelAppCatalog::toolType(event.appName, event.bundleId)),
        catalog.assignment(event.appName, event.bundleId),
        AppCategoryIdentity::preferred(event.appName, event.bundleId) };
}

template <typename Facts>
RecordsListItem makeItem(
    const CapturedActivityEvent& event, const QDateTime& now, const RecordsListFormat& format, Facts&& facts)
{
    RecordsListItem row;
    row.id = event.id;
    row.kind = kindOf(event.eventType);
    row.startedAt = event.startedAt;
    row.timeText = format.time(event.startedAt);
    // What was captured is shown only as far as a row can show it.
    row.appName = ShownText::bounded(displayName(event));
    row.title = firstNonEmpty({ event.windowTitle, event.browserTitle });
    if (row.title)
        row.title = ShownText::boundedMiddle(*row.title);
    row.host = host(event);
    if (row.host)
        row.host = ShownText::boundedMiddle(*row.host);
    row.bundleId = nonEmpty(event.bundleId);
    if (row.kind == RecordsListItem::Kind::app) {
        ApplicationFacts f = facts();
        row.toolTypeText = std::move(f.toolTypeText);
        row.category = f.category;
        row.categoryIdentity = std::move(f.identity);
    } else {
        row.toolTypeText = QStringLiteral("系统事实");
    }
    row.recognitionText = recognitionText(row.category);
    row.durationText = durationText(duration(event, now));
    return row;
}

} // namespace

RecordsListItem item(const CapturedActivityEvent& event, const QDateTime& now,
    const AppCategoryCatalog& catalog, const RecordsListFormat& format)
{
    return makeItem(event, now, format, [&] { return applicationFacts(event, catalog); });
}

std::vector<RecordsListItem> project(const std::vector<CapturedActivityEvent>& events, const QString& query,
    const QDateTime& now, const AppCategoryCatalog& catalog, const RecordsListFormat& format)
{
    const QString needle = TextContainment::folded(query.trimmed());
    std::vector<RecordsListItem> rows;
    rows.reserve(events.size());
    // Within one pass each application is looked up once, and each distinct text is matched once.
    QHash<QString, ApplicationFacts> factsByApplication;
    QHash<QString, bool> matchByText;
    const auto matches = [&](const CapturedActivityEvent& event) {
        const QString text = searchableText(event);
        auto found = matchByText.constFind(text);
        if (found == matchByText.cend())
            found = matchByText.insert(text, TextContainment::containsFolded(text, needle));
        return *found;
    };
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (!needle.isEmpty() && !matches(*it))
            continue;
        const CapturedActivityEvent& event = *it;
        rows.push_back(makeItem(event, now, format, [&]() -> ApplicationFacts {
            const QString key = event.appName.value_or(QString()) + QChar(0)
                + event.bundleId.value_or(QString())
                + (event.appName ? QStringLiteral("1") : QStringLiteral("0"))
                + (event.bundleId ? QStringLiteral("1") : QStringLiteral("0"));
            auto found = factsByApplication.find(key);
            if (found == factsByApplication.end())
                found = factsByApplication.insert(key, applicationFacts(event, catalog));
            return *found;
        }));
    }
    return rows;
}

} // namespace RecordsListProjector

namespace RecordsRowPresentation {

QString iconName(RecordsListItem::Kind kind)
{
    switch (kind) {
    case RecordsListItem::Kind::app:
        return QStringLiteral("macwindow");
    case RecordsListItem::Kind::idle:
        return QStringLiteral("moon.zzz");
    case RecordsListItem::Kind::sleep:
        return QStringLiteral("powersleep");
    case RecordsListItem::Kind::lockScreen:
        return QStringLiteral("lock");
    }
    return QStringLiteral("macwindow");
}

std::optional<QString> detailText(const RecordsListItem& item)
{
    QStringList kept;
    for (const auto& part : { item.title, item.host }) {
        if (part && !kept.contains(*part))
            kept.push_back(*part);
    }
    const QString joined = kept.join(QStringLiteral(" · "));
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

bool offersCategoryMenu(const RecordsListItem& item) { return item.category && item.categoryIdentity; }

QString accessibleText(const RecordsListItem& item)
{
    static const char* kinds[] = { "App", "空闲", "睡眠", "锁屏" };
    QStringList parts { QString::fromUtf8(kinds[static_cast<int>(item.kind)]), item.appName };
    if (const auto detail = detailText(item))
        parts.push_back(*detail);
    parts << item.toolTypeText;
    parts << item.recognitionText << item.durationText << item.timeText;
    return parts.join(QStringLiteral("，"));
}

EmptyState emptyState(bool hasSearch, bool hasCapturedEvents, const std::optional<QString>& storageProblem)
{
    if (storageProblem && !hasCapturedEvents)
        return { *storageProblem, QStringLiteral("存储恢复后，这一天的记录会显示在这里。") };
    if (hasSearch && hasCapturedEvents)
        return { QStringLiteral("没有匹配的活动"), QStringLiteral("换一个 App、窗口标题或网站试试。") };
    return { QStringLiteral("这一天还没有活动记录"), QStringLiteral("记录出现后会按时间显示在这里。") };
}

} // namespace RecordsRowPresentation
