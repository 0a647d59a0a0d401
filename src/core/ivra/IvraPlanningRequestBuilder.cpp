#include "core/ivra/IvraPlanningRequestBuilder.h"

#include "core/ivra/IvraHistoryBuilder.h"
#include "core/ivra/IvraText.h"

#include <QTimeZone>

IvraPlanningRequestBuilder::IvraPlanningRequestBuilder(QString locale, QString timezone, Clock now, MakeID makeRequestID)
    : m_locale(std::move(locale))
    , m_timezone(std::move(timezone))
    , m_now(std::move(now))
    , m_makeRequestID(std::move(makeRequestID))
{
}

IvraPlanSurface IvraPlanningRequestBuilder::surface(const IvraSurfaceContext& surface)
{
    using Kind = IvraSurfaceContext::Kind;
    switch (surface.kind) {
    case Kind::zedeRivi:
        return { QStringLiteral("zedeRivi"), surface.key, std::nullopt };
    case Kind::weekPlan:
        return { QStringLiteral("weekPlan"), std::nullopt, surface.key };
    case Kind::dailyReview:
        return { QStringLiteral("dailyReview"), surface.key, std::nullopt };
    case Kind::dayPlan:
        return { QStringLiteral("dayPlan"), std::nullopt, std::nullopt };
    case Kind::project:
        return { QStringLiteral("project"), std::nullopt, std::nullopt };
    case Kind::focus:
        return { QStringLiteral("focus"), std::nullopt, std::nullopt };
    case Kind::records:
        return { QStringLiteral("records"), std::nullopt, std::nullopt };
    case Kind::settings:
        return { QStringLiteral("settings"), std::nullopt, std::nullopt };
    case Kind::unsupported:
        break;
    }
    return { QStringLiteral("unsupported"), std::nullopt, std::nullopt };
}

QString IvraPlanningRequestBuilder::instantText(const QDateTime& moment, const QString& timezone)
{
    const QTimeZone zone(timezone.toUtf8());
    const QDateTime local = moment.toTimeZone(zone.isValid() ? zone : QTimeZone::utc());
    const QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const int offset = local.offsetFromUtc();
    if (offset == 0)
        return text + QLatin1Char('Z');
    const int minutes = std::abs(offset) / 60;
    return text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

IvraPlanRequest IvraPlanningRequestBuilder::prepare(const IvraTurnRequest& request) const
{
    std::vector<IvraEncodedHistoryMessage> history
        = IvraHistoryBuilder::build(request.messages, request.conversation.id, request.turnID);
    const IvraMessage* current = nullptr;
    for (const IvraMessage& message : request.messages) {
        if (message.conversationID == request.conversation.id && message.turnID == request.turnID
            && message.role == IvraMessageRole::user)
            current = &message;
    }
    if (!current)
        throw IvraContractFailure(IvraContractError::invalidHistory);
    const QString message = IvraText::normalized(current->body, 480);
    if (history.empty() || history.back().role != QLatin1String("user") || history.back().text != message)
        throw IvraContractFailure(IvraContractError::invalidHistory);

    IvraPlanRequest plan;
    plan.requestId = m_makeRequestID();
    plan.turnId = request.turnID;
    plan.environment.now = instantText(m_now(), m_timezone);
    plan.environment.timezone = m_timezone;
    plan.environment.locale = m_locale;
    plan.environment.surface = surface(request.surface);
    plan.message = message;
    plan.history = std::move(history);
    return plan;
}
