#pragma once

#include "core/ivra/IvraPresentationReducer.h"
#include "core/ivra/IvraSessionRepository.h"
#include "core/ivra/IvraTurn.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IvraTurnWorker;

// The companion of one signed-in window, on the main thread: its stored conversations and
// the messages loaded so far, the draft of a conversation not yet sent, the open
// conversation and how it shows, the one turn in flight and the reducer with the receipts
// it has stored. It publishes one value, `projection`. Operations never throw: storage
// failures end as the conversation's `persistence` error.
class IvraRuntime : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using MakeID = std::function<QUuid()>;

    struct Dependencies {
        // None when the runtime's own connection could not be opened.
        std::shared_ptr<IvraSessionRepository> repository;
        // None: every turn ends routeUnavailable.
        std::shared_ptr<IvraTurnAdapter> turnAdapter;
        bool suppressNextDailyReviewInvitation = false;
        // Whether turns have anywhere to go; the panel says so when they have not.
        bool hasRoute = false;
        // Without a route: the configured address is plain http to another machine.
        bool routeNeedsHttps = false;
        // Whether the route can authenticate now (none: it always can); the panel says the
        // companion cannot answer while it cannot. Main thread.
        std::function<bool()> routeAuthenticates;
        Clock now; // default: the current instant
        MakeID makeID; // default: random UUIDs
    };

    // No storage, no route: what a window without a signed-in companion holds.
    IvraRuntime();
    explicit IvraRuntime(Dependencies dependencies, QObject* parent = nullptr);
    ~IvraRuntime() override;

    const IvraProjection& projection() const { return m_projection; }
    bool hasRepository() const { return bool(m_repository); }
    bool hasRoute() const { return m_hasRoute; }
    bool routeNeedsHttps() const { return m_routeNeedsHttps; }
    // A route that can authenticate: turns can be answered.
    bool canAnswer() const { return m_hasRoute && (!m_routeAuthenticates || m_routeAuthenticates()); }
    // The account's session changed: publishes when whether turns can be answered changed.
    void routeMayHaveChanged();

    // The shell's events (virtual so a shell test can listen in).
    virtual void send(const IvraRuntimeEvent& event);
    void openExplicitResult(const IvraInvitation& invitation);

    // Whether a turn began; the composer keeps its text otherwise.
    bool sendMessage(const QString& text);
    void retryUnavailableTurn();
    void renameConversation(const QUuid& id, const QString& title);
    void deleteConversation(const QUuid& id);
    void clearConversations();
    void clearAllIvraData();
    void closeConversation();
    void openNewConversation();
    void expandConversation();
    void returnToQuestion();
    void activateConversation(const QUuid& id, IvraConversationPresentationMode mode);

    // Cancels the turn in flight and joins the turn thread; the turn's message stays
    // pending in storage, so the next start reports it interrupted. Closes the connection.
    void shutdown();

    // Read access for checks.
    const IvraPresentationReducer& reducer() const { return m_reducer; }
    const QHash<QString, IvraInvitationReceiptDisposition>& persistedReceiptDispositions() const
    {
        return m_persisted;
    }
    const std::vector<IvraConversation>& conversations() const { return m_conversations; }
    bool isTurnInFlight() const { return m_inFlightTurnID.has_value(); }
    std::optional<IvraTurnErrorCategory> conversationError() const { return m_conversationError; }

Q_SIGNALS:
    void projectionChanged();

private:
    struct TurnTask {
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };

    bool loadMessagesOnDemand(const QUuid& conversationID);
    bool reloadMessages(const QUuid& conversationID);
    void reloadConversations();
    void restoreConversationOrder();
    const IvraConversation* listed(const QUuid& id) const;
    void beginTurn(const IvraConversation& conversation, const QUuid& turnID);
    void finishTurn(const IvraTurnRequest& request, const IvraTurnOutcome& outcome);
    void clearInFlight();
    void cancelTurn();
    // Cancels the turn, runs the repository's clear and forgets the conversations (the caller
    // publishes); false without a repository or when the write failed (published as a storage error).
    bool clearStored(const std::function<void()>& write);
    // A turn that ends without its outcome stored never stays pending.
    void abandonTurn(const QUuid& conversationID, const QUuid& turnID, IvraTurnErrorCategory category);
    void persistChangedReceipts();
    void publishProjection();
    IvraTurnWorker& worker();

    IvraProjection m_projection;
    IvraPresentationReducer m_reducer;
    std::shared_ptr<IvraSessionRepository> m_repository;
    std::shared_ptr<IvraTurnAdapter> m_turnAdapter;
    bool m_hasRoute = false;
    bool m_routeNeedsHttps = false;
    std::function<bool()> m_routeAuthenticates;
    bool m_publishedCanAnswer = false;
    Clock m_now;
    MakeID m_makeID;
    std::vector<IvraConversation> m_conversations;
    std::map<QUuid, std::vector<IvraMessage>> m_messagesByConversation;
    std::optional<IvraLensDraft> m_lensDraft;
    std::optional<QUuid> m_activeConversationID;
    IvraConversationPresentationMode m_mode = IvraConversationPresentationMode::question;
    std::optional<QUuid> m_inFlightConversationID;
    std::optional<QUuid> m_inFlightTurnID;
    std::optional<TurnTask> m_turnTask;
    std::optional<IvraTurnErrorCategory> m_conversationError;
    QHash<QString, IvraInvitationReceiptDisposition> m_persisted;
    // Receipts whose save failed, written again by the next pass.
    std::vector<QString> m_unsaved;
    IvraTurnWorker* m_worker = nullptr;
};
