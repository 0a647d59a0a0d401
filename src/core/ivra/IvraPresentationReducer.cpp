#include "core/ivra/IvraPresentationReducer.h"

#include "core/ivra/IvraText.h"

namespace {

using Kind = IvraInvitationKind::Case;
using SurfaceKind = IvraSurfaceContext::Kind;

// Day and generation of a key "<prefix>:<day>:<generation>".
std::optional<std::pair<QString, std::int64_t>> generationOf(const QString& key, QLatin1StringView prefix)
{
    const QStringList pieces = key.split(u':', Qt::KeepEmptyParts);
    if (pieces.size() != 3 || pieces[0] != prefix)
        return std::nullopt;
    const auto value = IvraText::decimalInteger(pieces[2]);
    if (!value)
        return std::nullopt;
    return std::pair { pieces[1], *value };
}

} // namespace

IvraPresentationReducer::IvraPresentationReducer(
    bool suppressNextDailyReview, const QHash<QString, Disposition>& initialReceipts)
    : suppressNextDailyReviewInvitation(suppressNextDailyReview)
{
    for (auto it = initialReceipts.cbegin(); it != initialReceipts.cend(); ++it) {
        if (isClosing(it.value()))
            receipts.insert(it.key(), it.value());
    }
    const auto generations = pendingReviewGenerations(initialReceipts);
    for (auto it = generations.cbegin(); it != generations.cend(); ++it)
        pendingReviewByDay.insert(it.key(), { 3, it.value() });
    pendingReviewCompletionGenerationByDay = pendingReviewCompletionGenerations(initialReceipts);
}

QString IvraPresentationReducer::pendingReviewKey(const QString& dayKey, std::int64_t generation)
{
    return QStringLiteral("pending-review:") + dayKey + u':' + QString::number(generation);
}

QString IvraPresentationReducer::pendingReviewCompletionKey(const QString& dayKey, std::int64_t generation)
{
    return QStringLiteral("pending-review-completion:") + dayKey + u':' + QString::number(generation);
}

QString IvraPresentationReducer::turnReadyKey(const QUuid& sessionID, const QUuid& turnID)
{
    return QStringLiteral("turn-ready:") + sessionID.toString(QUuid::WithoutBraces).toUpper() + u':'
        + turnID.toString(QUuid::WithoutBraces).toUpper();
}

QHash<QString, std::int64_t> IvraPresentationReducer::pendingReviewGenerations(const QHash<QString, Disposition>& all)
{
    QHash<QString, std::int64_t> result;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const auto parsed = generationOf(it.key(), QLatin1StringView("pending-review"));
        if (!parsed || parsed->second <= 0)
            continue;
        auto& stored = result[parsed->first];
        stored = std::max(stored, parsed->second);
    }
    return result;
}

QHash<QString, std::int64_t> IvraPresentationReducer::pendingReviewCompletionGenerations(
    const QHash<QString, Disposition>& all)
{
    QHash<QString, std::int64_t> result;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const auto parsed = generationOf(it.key(), QLatin1StringView("pending-review-completion"));
        if (!parsed)
            continue;
        auto found = result.find(parsed->first);
        if (found == result.end())
            result.insert(parsed->first, std::max<std::int64_t>(parsed->second, 0));
        else
            *found = std::max(*found, parsed->second);
    }
    return result;
}

QString IvraPresentationReducer::invitationKind(const QString& key)
{
    const QStringList pieces = key.split(u':', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QStringLiteral("unknown") : pieces.first();
}

bool IvraPresentationReducer::isClosing(Disposition d)
{
    return d != Disposition::presented && d != Disposition::recalled;
}

std::optional<QString> IvraPresentationReducer::relevantInvitationKey() const
{
    switch (surface.kind) {
    case SurfaceKind::zedeRivi: {
        const auto key = pendingReviewKeyByDay.constFind(surface.key);
        if (key != pendingReviewKeyByDay.cend()) {
            const auto invitation = invitations.constFind(*key);
            if (invitation != invitations.cend() && invitation->kind.kindCase == Kind::pendingReview
                && invitation->kind.count >= 1)
                return *key;
        }
        const auto completion = pendingReviewCompletionKeyByDay.constFind(surface.key);
        if (completion != pendingReviewCompletionKeyByDay.cend())
            return *completion;
        return std::nullopt;
    }
    case SurfaceKind::weekPlan: {
        if (!surface.isFeedback)
            return std::nullopt;
        const auto key = weeklyFeedbackKeyByWeek.constFind(surface.key);
        return key == weeklyFeedbackKeyByWeek.cend() ? std::nullopt : std::optional(*key);
    }
    case SurfaceKind::dailyReview: {
        const auto key = dailyReviewKeyByDay.constFind(surface.key);
        return key == dailyReviewKeyByDay.cend() ? std::nullopt : std::optional(*key);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> IvraPresentationReducer::shownInvitationKey() const
{
    if (surface.kind == SurfaceKind::unsupported)
        return std::nullopt;
    if (activeResultKey && invitations.contains(*activeResultKey))
        return activeResultKey;
    if (activeSurfaceKey && activeSurfaceKey == relevantInvitationKey() && invitations.contains(*activeSurfaceKey))
        return activeSurfaceKey;
    return std::nullopt;
}

IvraProjection IvraPresentationReducer::projection() const
{
    if (surface.kind == SurfaceKind::unsupported)
        return { surface, IvraPresentation::hidden() };
    if (const auto key = shownInvitationKey())
        return { surface, IvraPresentation::of(invitations.value(*key)) };
    return { surface, IvraPresentation::lurking() };
}

void IvraPresentationReducer::setReceipt(const QString& key, Disposition disposition)
{
    receipts.insert(key, disposition);
    if (!m_touchedSet.contains(key)) {
        m_touchedSet.insert(key, true);
        m_touched.push_back(key);
    }
}

std::vector<QString> IvraPresentationReducer::takeTouchedReceipts()
{
    m_touchedSet.clear();
    return std::exchange(m_touched, {});
}

void IvraPresentationReducer::forgetReceipts()
{
    receipts.clear();
    activeSurfaceKey.reset();
    activeResultKey.reset();
    m_touched.clear();
    m_touchedSet.clear();
}

void IvraPresentationReducer::present(const QString& key)
{
    setReceipt(key, Disposition::presented);
    activeSurfaceKey = key;
}

void IvraPresentationReducer::takeOffActiveKeys(const QString& key)
{
    if (activeResultKey == key)
        activeResultKey.reset();
    if (activeSurfaceKey == key)
        activeSurfaceKey.reset();
}

void IvraPresentationReducer::reduce(const IvraRuntimeEvent& event)
{
    using E = IvraRuntimeEvent;
    if (const auto* e = std::get_if<E::SurfaceChanged>(&event.value)) {
        const IvraSurfaceContext& next = e->surface;
        if (next.kind == SurfaceKind::zedeRivi) {
            if (surface.kind != SurfaceKind::zedeRivi)
                pendingReviewEntryDayKey = next.key;
        } else {
            pendingReviewEntryDayKey.reset();
        }
        if (next.kind == SurfaceKind::dailyReview) {
            if (!(surface.kind == SurfaceKind::dailyReview && surface.key == next.key))
                dailyReviewEntryDayKey = next.key;
        } else {
            dailyReviewEntryDayKey.reset();
        }
        if (next.kind == SurfaceKind::weekPlan && next.isFeedback) {
            if (!(surface.kind == SurfaceKind::weekPlan && surface.isFeedback && surface.key == next.key))
                weeklyFeedbackEntryWeekKey = next.key;
        } else {
            weeklyFeedbackEntryWeekKey.reset();
        }
        surface = next;
        if (activeSurfaceKey && activeSurfaceKey != relevantInvitationKey())
            activeSurfaceKey.reset();
        if (pendingReviewEntryDayKey)
            reopenUnfinishedPendingReview(*pendingReviewEntryDayKey);
    } else if (const auto* e = std::get_if<E::PendingReviewSnapshot>(&event.value)) {
        updatePendingReview(e->dayKey, std::max(e->count, 0));
        if (pendingReviewEntryDayKey == e->dayKey) {
            pendingReviewEntryDayKey.reset();
            presentPendingReviewOnEntry(e->dayKey);
        }
    } else if (const auto* e = std::get_if<E::PendingReviewCompleted>(&event.value)) {
        presentPendingReviewCompletion(e->dayKey, e->isLateHours);
    } else if (const auto* e = std::get_if<E::DailyReviewAvailability>(&event.value)) {
        updateDailyReview(e->dayKey, e->isAvailable);
    } else if (const auto* e = std::get_if<E::DailyReviewReportReady>(&event.value)) {
        const QString key = QStringLiteral("daily-review-report-ready:") + e->dayKey;
        invitations.insert(key, { { key }, { Kind::dailyReviewReportReady, e->dayKey, 0, {}, {} } });
        setReceipt(key, Disposition::presented);
        activeResultKey = key;
    } else if (const auto* e = std::get_if<E::WeeklyFeedbackAvailability>(&event.value)) {
        updateWeeklyFeedback(e->weekKey, e->isAvailable);
    } else if (const auto* e = std::get_if<E::ExplicitResultReady>(&event.value)) {
        const QString key = turnReadyKey(e->sessionID, e->turnID);
        invitations.insert(key, { { key }, { Kind::explicitResult, {}, 0, e->sessionID, e->turnID } });
        if (receipts.contains(key))
            return;
        setReceipt(key, Disposition::presented);
        activeResultKey = key;
    } else if (const auto* e = std::get_if<E::ExplicitResultConsumed>(&event.value)) {
        const QString key = turnReadyKey(e->sessionID, e->turnID);
        setReceipt(key, Disposition::consumed);
        invitations.remove(key);
        takeOffActiveKeys(key);
    } else if (const auto* e = std::get_if<E::CurrentInvitationAction>(&event.value)) {
        const auto key = shownInvitationKey();
        if (!key)
            return;
        setReceipt(*key, e->disposition);
        if (e->disposition != Disposition::invoked)
            takeOffActiveKeys(*key);
    } else if (std::holds_alternative<E::DismissCurrent>(event.value)) {
        finishCurrentInvitation(Disposition::dismissed);
    } else if (std::holds_alternative<E::Recall>(event.value)) {
        const auto key = relevantInvitationKey();
        if (!key || !invitations.contains(*key))
            return;
        setReceipt(*key, Disposition::recalled);
        activeSurfaceKey = *key;
    }
}

void IvraPresentationReducer::updatePendingReview(const QString& day, std::int64_t count)
{
    std::int64_t generation = 0;
    const auto state = pendingReviewByDay.constFind(day);
    if (state != pendingReviewByDay.cend())
        generation = state->generation + ((state->count <= 2 && count >= 3) ? 1 : 0);
    else
        generation = count >= 3 ? 1 : 0;
    pendingReviewByDay.insert(day, { count, generation });
    const QString key = pendingReviewKey(day, generation);
    pendingReviewKeyByDay.insert(day, key);
    invitations.insert(key, { { key }, { Kind::pendingReview, day, count, {}, {} } });
    if (count >= 1) {
        const auto completion = pendingReviewCompletionKeyByDay.find(day);
        if (completion != pendingReviewCompletionKeyByDay.end()) {
            const QString completionKey = *completion;
            pendingReviewCompletionKeyByDay.erase(completion);
            invitations.remove(completionKey);
            takeOffActiveKeys(completionKey);
        }
    }
    if (count >= 3 && relevantInvitationKey() == key && !receipts.contains(key))
        present(key);
}

void IvraPresentationReducer::presentPendingReviewOnEntry(const QString& day)
{
    const auto state = pendingReviewByDay.constFind(day);
    if (state == pendingReviewByDay.cend() || state->count <= 2 || !pendingReviewKeyByDay.contains(day))
        return;
    QString key = pendingReviewKeyByDay.value(day);
    const auto receipt = receipts.constFind(key);
    if (receipt != receipts.cend() && isClosing(*receipt)) {
        const PendingReviewState next { state->count, state->generation + 1 };
        pendingReviewByDay.insert(day, next);
        key = pendingReviewKey(day, next.generation);
        pendingReviewKeyByDay.insert(day, key);
        invitations.insert(key, { { key }, { Kind::pendingReview, day, next.count, {}, {} } });
    }
    present(key);
}

void IvraPresentationReducer::reopenUnfinishedPendingReview(const QString& day)
{
    const auto state = pendingReviewByDay.constFind(day);
    if (state == pendingReviewByDay.cend() || state->count <= 2 || !pendingReviewKeyByDay.contains(day))
        return;
    const QString key = pendingReviewKeyByDay.value(day);
    const auto receipt = receipts.constFind(key);
    if (receipt != receipts.cend() && isClosing(*receipt))
        return;
    present(key);
}

void IvraPresentationReducer::presentPendingReviewCompletion(const QString& day, bool isEvening)
{
    const std::int64_t generation = pendingReviewCompletionGenerationByDay.value(day, 0) + 1;
    pendingReviewCompletionGenerationByDay.insert(day, generation);
    if (!isEvening)
        return;
    if (!(surface.kind == SurfaceKind::zedeRivi && surface.key == day))
        return;
    const QString key = pendingReviewCompletionKey(day, generation);
    pendingReviewCompletionKeyByDay.insert(day, key);
    invitations.insert(key, { { key }, { Kind::pendingReviewCompletion, day, 0, {}, {} } });
    present(key);
}

void IvraPresentationReducer::updateDailyReview(const QString& day, bool isAvailable)
{
    const QString key = QStringLiteral("daily-review:") + day;
    bool entry = false;
    if (dailyReviewEntryDayKey == day) {
        dailyReviewEntryDayKey.reset();
        entry = true;
    }
    if (!isAvailable) {
        dailyReviewKeyByDay.remove(day);
        invitations.remove(key);
        takeOffActiveKeys(key);
        return;
    }
    dailyReviewKeyByDay.insert(day, key);
    invitations.insert(key, { { key }, { Kind::dailyReview, day, 0, {}, {} } });
    if (relevantInvitationKey() != key)
        return;
    if (!entry) {
        if (!receipts.contains(key))
            present(key);
        return;
    }
    if (suppressNextDailyReviewInvitation) {
        suppressNextDailyReviewInvitation = false;
        setReceipt(key, Disposition::dismissed);
        return;
    }
    present(key);
}

void IvraPresentationReducer::updateWeeklyFeedback(const QString& week, bool isAvailable)
{
    const QString key = QStringLiteral("weekly-feedback:") + week;
    bool entry = false;
    if (weeklyFeedbackEntryWeekKey == week) {
        weeklyFeedbackEntryWeekKey.reset();
        entry = true;
    }
    if (!isAvailable) {
        weeklyFeedbackKeyByWeek.remove(week);
        invitations.remove(key);
        takeOffActiveKeys(key);
        return;
    }
    weeklyFeedbackKeyByWeek.insert(week, key);
    invitations.insert(key, { { key }, { Kind::weeklyFeedback, week, 0, {}, {} } });
    if (relevantInvitationKey() != key)
        return;
    if (entry || !receipts.contains(key))
        present(key);
}

void IvraPresentationReducer::finishCurrentInvitation(Disposition disposition)
{
    const auto key = shownInvitationKey();
    if (!key)
        return;
    setReceipt(*key, disposition);
    takeOffActiveKeys(*key);
}
