#include "app/ivra/IvraRuntime.h"

#include "app/ivra/IvraPanelPresentation.h"
#include "app/ivra/IvraTurnWorker.h"

#include <QPointer>

#include <algorithm>

namespace {

using Mode = IvraConversationPresentationMode;

bool conversationOrder(const IvraConversation& a, const IvraConversation& b)
{
    if (a.updatedAt != b.updatedAt)
        return a.updatedAt > b.updatedAt;
    return a.id.toString(QUuid::WithoutBraces).toUpper() < b.id.toString(QUuid::WithoutBraces).toUpper();
}

IvraLensDraft freeDraft()
{
    return { IvraLens::free(), IvraLens::free() };
}

} // namespace

IvraRuntime::IvraRuntime()
    : IvraRuntime(Dependencies {})
{
}

IvraRuntime::IvraRuntime(Dependencies d, QObject* parent)
    : QObject(parent)
    , m_reducer(false, {})
    , m_repository(std::move(d.repository))
    , m_turnAdapter(d.turnAdapter ? std::move(d.turnAdapter) : std::make_shared<UnavailableIvraTurnAdapter>())
    , m_hasRoute(d.hasRoute)
    , m_routeNeedsHttps(!d.hasRoute && d.routeNeedsHttps)
    , m_routeAuthenticates(std::move(d.routeAuthenticates))
    , m_now(d.now ? std::move(d.now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_makeID(d.makeID ? std::move(d.makeID) : MakeID([] { return QUuid::createUuid(); }))
{
    bool recoveryFailed = false;
    std::vector<IvraInvitationReceipt> receipts;
    if (m_repository) {
        try {
            m_repository->recoverInterruptedIvraTurns();
        } catch (...) {
            recoveryFailed = true;
        }
        try {
            receipts = m_repository->loadIvraInvitationReceipts();
        } catch (...) {
            receipts.clear();
        }
    }
    QHash<QString, IvraInvitationReceiptDisposition> map;
    for (const IvraInvitationReceipt& receipt : receipts)
        map.insert(receipt.eventKey.rawValue, receipt.disposition);
    m_reducer = IvraPresentationReducer(d.suppressNextDailyReviewInvitation, map);
    // An unreadable list starts empty and leaves the composer usable: new conversations can
    // still be stored.
    if (m_repository) {
        try {
            m_conversations = m_repository->loadIvraConversations();
        } catch (...) {
            m_conversations.clear();
        }
    }
    if (recoveryFailed)
        m_conversationError = IvraTurnErrorCategory::persistence;
    m_persisted = map;
    m_projection = m_reducer.projection();
    m_publishedCanAnswer = canAnswer();
}

void IvraRuntime::routeMayHaveChanged()
{
    if (canAnswer() != m_publishedCanAnswer)
        publishProjection();
}

IvraRuntime::~IvraRuntime()
{
    shutdown();
}

void IvraRuntime::shutdown()
{
    if (m_turnTask)
        *m_turnTask->cancelled = true;
    delete std::exchange(m_worker, nullptr);
    // The runtime's own connections (its own and the adapter's) close with it, so the
    // store's file is whole on its own.
    m_repository.reset();
    m_turnAdapter = std::make_shared<UnavailableIvraTurnAdapter>();
}

IvraTurnWorker& IvraRuntime::worker()
{
    if (!m_worker)
        m_worker = new IvraTurnWorker(m_turnAdapter);
    return *m_worker;
}

const IvraConversation* IvraRuntime::listed(const QUuid& id) const
{
    const auto found = std::find_if(
        m_conversations.begin(), m_conversations.end(), [&](const IvraConversation& c) { return c.id == id; });
    return found == m_conversations.end() ? nullptr : &*found;
}

void IvraRuntime::restoreConversationOrder()
{
    std::stable_sort(m_conversations.begin(), m_conversations.end(), conversationOrder);
}

bool IvraRuntime::reloadMessages(const QUuid& conversationID)
{
    // A failed load leaves no entry, so the next use loads again instead of numbering from 0.
    if (!m_repository) {
        m_messagesByConversation.erase(conversationID);
        return false;
    }
    try {
        m_messagesByConversation[conversationID] = m_repository->loadIvraMessages(conversationID);
        return true;
    } catch (...) {
        m_messagesByConversation.erase(conversationID);
        return false;
    }
}

bool IvraRuntime::loadMessagesOnDemand(const QUuid& conversationID)
{
    if (m_messagesByConversation.contains(conversationID))
        return true;
    return reloadMessages(conversationID);
}

void IvraRuntime::reloadConversations()
{
    if (!m_repository)
        return;
    try {
        m_conversations = m_repository->loadIvraConversations();
    } catch (...) {
    }
}

void IvraRuntime::clearInFlight()
{
    m_turnTask.reset();
    m_inFlightConversationID.reset();
    m_inFlightTurnID.reset();
}

void IvraRuntime::cancelTurn()
{
    if (m_turnTask) {
        *m_turnTask->cancelled = true;
        if (m_worker)
            m_worker->cancel();
    }
    clearInFlight();
}

bool IvraRuntime::sendMessage(const QString& text)
{
    const QString body = text.trimmed();
    if (body.isEmpty() || m_inFlightTurnID)
        return false;
    if (!m_repository) {
        m_conversationError = IvraTurnErrorCategory::persistence;
        publishProjection();
        return false;
    }
    const QDateTime now = m_now();
    const QUuid turnID = m_makeID();
    IvraMessage message;
    message.turnID = turnID;
    message.role = IvraMessageRole::user;
    message.body = body;
    message.state = IvraMessageState::pending;
    message.createdAt = now;

    IvraConversation conversation;
    const IvraConversation* active = m_activeConversationID ? listed(*m_activeConversationID) : nullptr;
    if (active) {
        conversation = *active;
        if (!loadMessagesOnDemand(conversation.id)) {
            m_conversationError = IvraTurnErrorCategory::persistence;
            publishProjection();
            return false;
        }
        const auto& loaded = m_messagesByConversation[conversation.id];
        message.id = m_makeID();
        message.conversationID = conversation.id;
        message.ordinal = loaded.empty() ? 0 : loaded.back().ordinal + 1;
        try {
            m_repository->appendIvraUserMessage(message);
        } catch (...) {
            m_conversationError = IvraTurnErrorCategory::persistence;
            publishProjection();
            return false;
        }
        for (IvraConversation& c : m_conversations) {
            if (c.id == conversation.id)
                c.updatedAt = now;
        }
        restoreConversationOrder();
    } else {
        conversation.id = m_makeID();
        conversation.lens = IvraLens::free();
        conversation.title = IvraConversation::localTitle(body, 36);
        conversation.createdAt = now;
        conversation.updatedAt = now;
        message.id = m_makeID();
        message.conversationID = conversation.id;
        message.ordinal = 0;
        try {
            m_repository->createIvraConversation(conversation, message);
        } catch (...) {
            m_conversationError = IvraTurnErrorCategory::persistence;
            publishProjection();
            return false;
        }
        m_conversations.insert(m_conversations.begin(), conversation);
        m_activeConversationID = conversation.id;
        m_lensDraft.reset();
    }
    m_messagesByConversation[conversation.id].push_back(message);
    m_mode = Mode::expanded;
    m_conversationError.reset();
    beginTurn(conversation, turnID);
    return true;
}

void IvraRuntime::beginTurn(const IvraConversation& conversation, const QUuid& turnID)
{
    if (m_inFlightTurnID)
        return;
    m_inFlightConversationID = conversation.id;
    m_inFlightTurnID = turnID;
    publishProjection();
    IvraTurnRequest request;
    request.conversation = conversation;
    request.turnID = turnID;
    if (const auto found = m_messagesByConversation.find(conversation.id); found != m_messagesByConversation.end())
        request.messages = found->second;
    request.surface = m_reducer.surface;
    TurnTask task;
    const std::shared_ptr<bool> cancelled = task.cancelled;
    m_turnTask = task;
    worker().start(std::move(request),
        [runtime = QPointer<IvraRuntime>(this), cancelled](
            const IvraTurnRequest& finished, const IvraTurnOutcome& outcome) {
            if (*cancelled || !runtime)
                return;
            runtime->finishTurn(finished, outcome);
        });
}

void IvraRuntime::finishTurn(const IvraTurnRequest& request, const IvraTurnOutcome& outcome)
{
    if (m_inFlightConversationID != request.conversation.id || m_inFlightTurnID != request.turnID
        || !listed(request.conversation.id) || !m_repository)
        return;
    const QUuid conversationID = request.conversation.id;
    const bool isActive = m_activeConversationID == conversationID;
    const QDateTime now = m_now();
    if (const auto category = outcome.category()) {
        try {
            m_repository->markIvraTurnUnavailable(conversationID, request.turnID, *category);
            reloadMessages(conversationID);
            if (isActive)
                m_conversationError = *category;
        } catch (...) {
            m_conversationError = IvraTurnErrorCategory::persistence;
            abandonTurn(conversationID, request.turnID, IvraTurnErrorCategory::persistence);
        }
    } else if (const IvraTurnCompletion* completion = outcome.completion()) {
        const auto loaded = m_messagesByConversation.find(conversationID);
        IvraMessage answer;
        answer.id = m_makeID();
        answer.conversationID = conversationID;
        answer.turnID = request.turnID;
        answer.ordinal = (loaded == m_messagesByConversation.end() || loaded->second.empty())
            ? 0
            : loaded->second.back().ordinal + 1;
        answer.role = IvraMessageRole::assistant;
        answer.body = completion->body;
        answer.state = IvraMessageState::complete;
        answer.createdAt = now;
        answer.routeVersion = completion->routeVersion;
        answer.modelVersion = completion->modelVersion;
        answer.sources = completion->sources;
        bool stored = false;
        try {
            m_repository->completeIvraTurn(conversationID, request.turnID, answer);
            stored = true;
        } catch (...) {
            m_conversationError = IvraTurnErrorCategory::persistence;
            abandonTurn(conversationID, request.turnID, IvraTurnErrorCategory::persistence);
        }
        if (stored) {
            reloadMessages(conversationID);
            if (isActive) {
                m_mode = Mode::expanded;
            } else {
                m_reducer.reduce({ IvraRuntimeEvent::ExplicitResultReady { conversationID, request.turnID } });
                persistChangedReceipts();
            }
        }
    }
    clearInFlight();
    reloadConversations();
    publishProjection();
}

void IvraRuntime::abandonTurn(const QUuid& conversationID, const QUuid& turnID, IvraTurnErrorCategory category)
{
    const auto loaded = m_messagesByConversation.find(conversationID);
    if (loaded != m_messagesByConversation.end()) {
        for (IvraMessage& message : loaded->second) {
            if (message.turnID == turnID && message.role == IvraMessageRole::user
                && message.state == IvraMessageState::pending) {
                message.state = IvraMessageState::unavailable;
                message.errorCategory = category;
            }
        }
    }
    if (!m_repository)
        return;
    try {
        m_repository->markIvraTurnUnavailable(conversationID, turnID, category);
    } catch (...) {
        // Storage still holds it pending; the next start reports it interrupted.
    }
}

void IvraRuntime::retryUnavailableTurn()
{
    if (m_inFlightTurnID || !m_activeConversationID || !m_repository)
        return;
    const QUuid id = *m_activeConversationID;
    if (!loadMessagesOnDemand(id)) {
        m_conversationError = IvraTurnErrorCategory::persistence;
        publishProjection();
        return;
    }
    const IvraConversation* conversation = listed(id);
    if (!conversation)
        return;
    // Only the conversation's last message, when it is a failed question: an older failure
    // was answered or overtaken by what followed it.
    auto& messages = m_messagesByConversation[id];
    const auto retryable = IvraPanelPresentation::retryableMessage(messages);
    if (!retryable)
        return;
    const auto found = std::prev(messages.end());
    try {
        m_repository->markIvraTurnPending(id, found->turnID);
    } catch (...) {
        m_conversationError = IvraTurnErrorCategory::persistence;
        publishProjection();
        return;
    }
    found->state = IvraMessageState::pending;
    found->errorCategory.reset();
    m_mode = Mode::expanded;
    m_conversationError.reset();
    beginTurn(*conversation, found->turnID);
}

void IvraRuntime::renameConversation(const QUuid& id, const QString& title)
{
    if (!m_repository)
        return;
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !listed(id))
        return;
    const QDateTime now = m_now();
    try {
        m_repository->renameIvraConversation(id, trimmed, now);
    } catch (...) {
        m_conversationError = IvraTurnErrorCategory::persistence;
        publishProjection();
        return;
    }
    for (IvraConversation& c : m_conversations) {
        if (c.id == id) {
            c.title = trimmed;
            c.updatedAt = now;
        }
    }
    restoreConversationOrder();
    publishProjection();
}

void IvraRuntime::deleteConversation(const QUuid& id)
{
    if (!m_repository)
        return;
    std::optional<QUuid> cancelledTurn;
    if (m_inFlightConversationID == id) {
        cancelledTurn = m_inFlightTurnID;
        cancelTurn();
    }
    try {
        m_repository->deleteIvraConversation(id);
    } catch (...) {
        if (cancelledTurn)
            abandonTurn(id, *cancelledTurn, IvraTurnErrorCategory::cancelled);
        m_conversationError = IvraTurnErrorCategory::persistence;
        publishProjection();
        return;
    }
    std::erase_if(m_conversations, [&](const IvraConversation& c) { return c.id == id; });
    m_messagesByConversation.erase(id);
    if (m_activeConversationID == id) {
        m_activeConversationID.reset();
        m_lensDraft = freeDraft();
        m_mode = Mode::question;
    }
    publishProjection();
}

void IvraRuntime::clearConversations()
{
    if (clearStored([this] { m_repository->clearIvraConversations(); }))
        publishProjection();
}

void IvraRuntime::clearAllIvraData()
{
    if (!clearStored([this] { m_repository->clearAllIvraData(); }))
        return;
    m_reducer.forgetReceipts();
    m_persisted.clear();
    m_unsaved.clear();
    publishProjection();
}

bool IvraRuntime::clearStored(const std::function<void()>& write)
{
    if (!m_repository)
        return false;
    const auto cancelledConversation = m_inFlightConversationID;
    const auto cancelledTurn = m_inFlightTurnID;
    cancelTurn();
    try {
        write();
    } catch (...) {
        if (cancelledTurn)
            abandonTurn(*cancelledConversation, *cancelledTurn, IvraTurnErrorCategory::cancelled);
        m_conversationError = IvraTurnErrorCategory::persistence;
        publishProjection();
        return false;
    }
    m_conversations.clear();
    m_messagesByConversation.clear();
    m_activeConversationID.reset();
    m_lensDraft = freeDraft();
    m_mode = Mode::question;
    m_conversationError.reset();
    return true;
}

void IvraRuntime::openNewConversation()
{
    m_activeConversationID.reset();
    m_lensDraft = freeDraft();
    m_mode = Mode::question;
    if (m_repository)
        m_conversationError.reset();
    else
        m_conversationError = IvraTurnErrorCategory::persistence;
    publishProjection();
}

void IvraRuntime::closeConversation()
{
    m_lensDraft.reset();
    m_activeConversationID.reset();
    m_mode = Mode::question;
    m_conversationError.reset();
    publishProjection();
}

void IvraRuntime::expandConversation()
{
    m_mode = Mode::expanded;
    publishProjection();
}

void IvraRuntime::returnToQuestion()
{
    openNewConversation();
}

void IvraRuntime::activateConversation(const QUuid& id, IvraConversationPresentationMode mode)
{
    if (!listed(id))
        return;
    m_activeConversationID = id;
    m_lensDraft.reset();
    m_mode = mode;
    m_conversationError.reset();
    // Unreadable messages must not look like an empty conversation.
    if (!loadMessagesOnDemand(id))
        m_conversationError = IvraTurnErrorCategory::persistence;
    publishProjection();
}

void IvraRuntime::send(const IvraRuntimeEvent& event)
{
    const bool isRecall = std::holds_alternative<IvraRuntimeEvent::Recall>(event.value);
    m_reducer.reduce(event);
    persistChangedReceipts();
    if (isRecall && m_reducer.projection().presentation.presentationCase == IvraPresentation::Case::lurking)
        openNewConversation();
    else
        publishProjection();
}

void IvraRuntime::openExplicitResult(const IvraInvitation& invitation)
{
    if (invitation.kind.kindCase != IvraInvitationKind::Case::explicitResult)
        return;
    m_reducer.reduce({ IvraRuntimeEvent::ExplicitResultConsumed { invitation.kind.sessionID, invitation.kind.turnID } });
    persistChangedReceipts();
    if (listed(invitation.kind.sessionID))
        activateConversation(invitation.kind.sessionID, Mode::expanded);
    else
        publishProjection();
}

void IvraRuntime::persistChangedReceipts()
{
    std::vector<QString> keys = m_reducer.takeTouchedReceipts();
    if (!m_repository)
        return;
    // Only receipts set since the last pass, or whose save failed, can differ from what is
    // stored; every other one is skipped without a look.
    for (QString& key : m_unsaved) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(std::move(key));
    }
    m_unsaved.clear();
    for (const QString& key : keys) {
        const auto disposition = m_reducer.receipts.constFind(key);
        if (disposition == m_reducer.receipts.cend())
            continue;
        const auto persisted = m_persisted.constFind(key);
        if (persisted != m_persisted.cend() && *persisted == *disposition)
            continue;
        IvraInvitationReceipt receipt { { key }, IvraPresentationReducer::invitationKind(key), *disposition, m_now() };
        try {
            m_repository->saveIvraInvitationReceipt(receipt);
            m_persisted.insert(key, *disposition);
        } catch (...) {
            m_unsaved.push_back(key);
        }
    }
}

void IvraRuntime::publishProjection()
{
    if (!m_lensDraft && !m_activeConversationID) {
        m_projection = m_reducer.projection();
    } else {
        IvraConversationProjection conversation;
        conversation.draft = m_lensDraft;
        if (m_activeConversationID) {
            if (const IvraConversation* active = listed(*m_activeConversationID))
                conversation.conversation = *active;
            if (const auto found = m_messagesByConversation.find(*m_activeConversationID);
                found != m_messagesByConversation.end())
                conversation.messages = found->second;
        }
        conversation.history.reserve(m_conversations.size());
        for (const IvraConversation& c : m_conversations)
            conversation.history.push_back({ c.id, c.title, c.lens, c.updatedAt });
        conversation.isTurnInFlight = m_inFlightTurnID.has_value();
        conversation.lastErrorCategory = m_conversationError;
        conversation.presentationMode = m_mode;
        m_projection = { m_reducer.surface, IvraPresentation::of(std::move(conversation)) };
    }
    m_publishedCanAnswer = canAnswer();
    Q_EMIT projectionChanged();
}
