#pragma once

#include "core/ivra/IvraPlanRecords.h"
#include "core/ivra/IvraTurn.h"

#include <QDateTime>

#include <functional>

// The plan request a query-planning turn sends first: the capped history, the normalised
// current message, and where and when the user asks (the instant written with milliseconds
// and the offset of the named zone; "Z" for no offset and, in UTC, for a zone not known).
class IvraPlanningRequestBuilder {
public:
    using Clock = std::function<QDateTime()>;
    using MakeID = std::function<QUuid()>;

    IvraPlanningRequestBuilder(QString locale, QString timezone, Clock now, MakeID makeRequestID);

    // Throws IvraContractFailure: what the history builder throws, or invalidHistory.
    IvraPlanRequest prepare(const IvraTurnRequest& request) const;
    static IvraPlanSurface surface(const IvraSurfaceContext& surface);
    // "2025-03-04T09:15:30.123+08:00"; in UTC with "Z" when the zone is not known.
    static QString instantText(const QDateTime& moment, const QString& timezone);

private:
    QString m_locale;
    QString m_timezone;
    Clock m_now;
    MakeID m_makeRequestID;
};
