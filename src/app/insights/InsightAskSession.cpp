#include "app/insights/InsightAskSession.h"

#include "app/online/suggestions/OnlineTimeBlockDescriptionExchange.h"
#include "core/text/PerceivedCharacters.h"

#include <QCoreApplication>
#include <QPointer>

InsightAskSession::InsightAskSession(
    ClientProvider provider, IdentifierSource identifiers, Context context, QObject* parent)
    : QObject(parent)
    , m_provider(std::move(provider))
    , m_identifiers(std::move(identifiers))
    , m_context(std::move(context))
{
}

InsightAskSession::Context InsightAskSession::systemContext()
{
    const QString version = QCoreApplication::applicationVersion();
    const auto client = OnlineTimeBlockDescriptionRequest::systemClientContext();
    return { version.isEmpty() ? QStringLiteral("0.1.0") : version, client.locale, client.timezone };
}

void InsightAskSession::clearAnswer()
{
    m_onlineAnswer.reset();
    m_answeredQuestion.reset();
    m_answeredQuestionText.reset();
}

bool InsightAskSession::canAskOnline() const
{
    try {
        const auto made = m_provider ? m_provider() : OnlineInsightAnswerClients::Made(OnlineInsightUnavailability::notAllowed);
        const auto* client = std::get_if<std::shared_ptr<OnlineInsightAnswerClient>>(&made);
        return client && *client;
    } catch (...) {
        return false;
    }
}

bool InsightAskSession::isSwitchedOff() const
{
    try {
        const auto made = m_provider ? m_provider() : OnlineInsightAnswerClients::Made(OnlineInsightUnavailability::notAllowed);
        const auto* reason = std::get_if<OnlineInsightUnavailability>(&made);
        return reason && *reason == OnlineInsightUnavailability::switchedOff;
    } catch (...) {
        return false;
    }
}

bool InsightAskSession::needsHttpsHost() const
{
    if (!m_provider)
        return false;
    try {
        const auto made = m_provider();
        const auto* reason = std::get_if<OnlineInsightUnavailability>(&made);
        return reason && *reason == OnlineInsightUnavailability::notAllowed;
    } catch (...) {
        return false;
    }
}

void InsightAskSession::selectQuestion()
{
    ++m_generation;
    m_phase = InsightAskPhase::idle;
    clearAnswer();
    m_errorCategory.reset();
    m_lacksHost = false;
    Q_EMIT changed();
}

void InsightAskSession::submit(InsightQuestion question, const std::optional<QString>& questionText,
    const InsightProjection& projection, const Calendar& calendar)
{
    if (isLoading())
        return;
    const QString trimmed = PerceivedCharacters::trimmed(questionText.value_or(QString()));
    if (!InsightQuestions::onlineQuestionType(question) || (question == InsightQuestion::explore && trimmed.isEmpty())) {
        selectQuestion();
        return;
    }
    if (!InsightQuestions::canAskOnline(question, projection)) {
        clearAnswer();
        m_errorCategory.reset();
        m_lacksHost = false;
        m_phase = InsightAskPhase::unavailable;
        Q_EMIT changed();
        return;
    }
    std::shared_ptr<OnlineInsightAnswerClient> client;
    OnlineInsightAnswerClients::Made made = OnlineInsightUnavailability::notAllowed;
    try {
        made = m_provider ? m_provider() : OnlineInsightAnswerClients::Made(OnlineInsightUnavailability::notAllowed);
    } catch (...) {
        made = OnlineInsightUnavailability::notAllowed;
    }
    if (auto* given = std::get_if<std::shared_ptr<OnlineInsightAnswerClient>>(&made))
        client = *given;
    if (!client) {
        const auto* reason = std::get_if<OnlineInsightUnavailability>(&made);
        clearAnswer();
        m_errorCategory = OnlineInsightErrorCategory::configuration;
        // No host, or online insights switched off: a retry could not help either way.
        m_lacksHost = reason != nullptr;
        m_phase = InsightAskPhase::error;
        Q_EMIT changed();
        return;
    }
    const QUuid requestId = m_identifiers ? m_identifiers() : randomIdentifier();
    const auto request = OnlineInsightAnswerRequest::make(requestId, question, questionText, projection,
        { m_context.appVersion, m_context.locale, m_context.timezone }, calendar);
    const std::optional<QString> normalized
        = question == InsightQuestion::explore ? std::optional(trimmed) : std::nullopt;
    if (!(m_answeredQuestion == question && m_answeredQuestionText == normalized))
        clearAnswer();
    m_errorCategory.reset();
    m_lacksHost = false;
    m_phase = InsightAskPhase::loading;
    const quint64 generation = ++m_generation;
    // A reset does not cancel a request: its client lives until it answers.
    m_running.push_back(client);
    Q_EMIT changed();
    QPointer<InsightAskSession> self(this);
    OnlineInsightAnswerClient* running = client.get();
    client->answer(request, [self, generation, question, normalized, running](OnlineInsightAnswerClient::Result result) {
        if (!self)
            return;
        // Released later: this call runs inside the client.
        auto& list = self->m_running;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == running) {
                std::shared_ptr<OnlineInsightAnswerClient> kept = *it;
                list.erase(it);
                QMetaObject::invokeMethod(self, [kept] {}, Qt::QueuedConnection);
                break;
            }
        }
        if (self->m_generation != generation)
            return;
        if (auto* answer = std::get_if<OnlineInsightAnswer>(&result)) {
            self->m_onlineAnswer = std::move(*answer);
            self->m_answeredQuestion = question;
            self->m_answeredQuestionText = normalized;
            self->m_phase = InsightAskPhase::online;
        } else {
            self->clearAnswer();
            self->m_errorCategory = OnlineInsightAnswers::category(std::get<OnlineInsightAnswerError>(result));
            self->m_phase = InsightAskPhase::error;
        }
        Q_EMIT self->changed();
    });
}
