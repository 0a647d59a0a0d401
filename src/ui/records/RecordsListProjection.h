#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/recognition/AppCategoryCatalog.h"
#include "core/recognition/AppCategoryIdentity.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

// One row of the records list: one captured event, as the list shows it.
struct RecordsListItem {
    enum class Kind { app, idle, sleep, lockScreen };

    QUuid id;
    Kind kind = Kind::app;
    QDateTime startedAt;
    QString timeText;
    QString appName;
    std::optional<QString> title;
    std::optional<QString> host;
    QString toolTypeText;
    QString recognitionText;
    QString durationText;
    std::optional<QString> bundleId;
    std::optional<AppCategoryAssignment> category;
    std::optional<AppCategoryIdentity> categoryIdentity;

    friend bool operator==(const RecordsListItem&, const RecordsListItem&) = default;
};

// The records screen's two formats in a locale and the user's zone: ICU's medium time style
// ("09:58:20" in zh_CN) and full date style ("2026年3月5日星期四"). The screen uses the
// interface's language whatever the system locale, so its dates read as the rest of it.
class RecordsListFormat {
public:
    static inline const QString interfaceLocale = QStringLiteral("zh_CN");

    RecordsListFormat(const QString& localeName, const QString& timeZoneId);
    ~RecordsListFormat();
    RecordsListFormat(const RecordsListFormat&) = delete;
    RecordsListFormat& operator=(const RecordsListFormat&) = delete;

    const QString& localeName() const { return m_localeName; }
    const QString& timeZoneId() const { return m_timeZoneId; }
    // Remembers each moment's text: a capture update formats only its new moments.
    QString time(const QDateTime& moment) const;
    QString date(const QDateTime& moment) const;

private:
    struct Formatters;
    QString m_localeName;
    QString m_timeZoneId;
    std::unique_ptr<Formatters> m_formatters;
    mutable QHash<qint64, QString> m_timeTexts;
};

namespace RecordsListProjector {

// Newest first (the input reversed); only events whose searchable text contains the
// trimmed query, case-blind. Open events are measured up to `now`.
std::vector<RecordsListItem> project(const std::vector<CapturedActivityEvent>& events, const QString& query,
    const QDateTime& now, const AppCategoryCatalog& categoryCatalog, const RecordsListFormat& format);

RecordsListItem item(const CapturedActivityEvent& event, const QDateTime& now,
    const AppCategoryCatalog& categoryCatalog, const RecordsListFormat& format);
QString searchableText(const CapturedActivityEvent& event);
// Seconds, never negative; an idle event counts its idle seconds.
double duration(const CapturedActivityEvent& event, const QDateTime& now);
// "59s", "14m 5s", "2h 2m"; a duration that is not finite counts as 0.
QString durationText(double seconds);
QString displayName(const CapturedActivityEvent& event);

} // namespace RecordsListProjector

// What a row and the list show beyond the item's own texts.
namespace RecordsRowPresentation {

QString iconName(RecordsListItem::Kind kind);
// The title, then the host unless it repeats the title, joined by " · ".
std::optional<QString> detailText(const RecordsListItem& item);
// Everything the row shows, for screen readers.
QString accessibleText(const RecordsListItem& item);
bool offersCategoryMenu(const RecordsListItem& item);

struct EmptyState {
    QString title;
    QString subtitle;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};
// While activity is not being saved the page says so instead of "no records".
EmptyState emptyState(
    bool hasSearch, bool hasCapturedEvents, const std::optional<QString>& storageProblem = std::nullopt);

} // namespace RecordsRowPresentation
