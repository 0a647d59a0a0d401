#pragma once

#include "app/insights/OnlineInsightAnswerClient.h"
#include "core/IdentifierSource.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

enum class InsightAskPhase { idle, unavailable, loading, online, error };

// The insights page's online question flow, on the main thread: at most one request at a
// time; a reset or a newer request makes a late answer disappear (the generation counter).
class InsightAskSession : public QObject {
    Q_OBJECT

public:
    // Asked once for every submission that passes the local checks.
    using ClientProvider = std::function<OnlineInsightAnswerClients::Made()>;
    struct Context {
        QString appVersion;
        QString locale;
        QString timezone;
    };

    InsightAskSession(ClientProvider provider, IdentifierSource identifiers, Context context, QObject* parent = nullptr);

    InsightAskPhase phase() const { return m_phase; }
    bool isLoading() const { return m_phase == InsightAskPhase::loading; }
    const std::optional<OnlineInsightAnswer>& onlineAnswer() const { return m_onlineAnswer; }
    const std::optional<InsightQuestion>& answeredQuestion() const { return m_answeredQuestion; }
    const std::optional<QString>& answeredQuestionText() const { return m_answeredQuestionText; }
    const std::optional<OnlineInsightErrorCategory>& errorCategory() const { return m_errorCategory; }
    // Set with the configuration category when nothing here can answer online: no host in
    // this build, or online insights switched off.
    bool lacksHost() const { return m_lacksHost; }
    // Whether a client could be made now: a host, and insights allowed. Sends nothing.
    bool canAskOnline() const;
    // A host is there, but online insights are switched off. Sends nothing.
    bool isSwitchedOff() const;
    // The configured host is plain http and not this machine: it must use https. Sends nothing.
    bool needsHttpsHost() const;

    void selectQuestion();
    void submit(InsightQuestion question, const std::optional<QString>& questionText,
        const InsightProjection& projection, const Calendar& calendar);

    // The application version, else "0.1.0"; the locale and zone by the description rule.
    static Context systemContext();

Q_SIGNALS:
    void changed();

private:
    void clearAnswer();

    ClientProvider m_provider;
    IdentifierSource m_identifiers;
    Context m_context;
    InsightAskPhase m_phase = InsightAskPhase::idle;
    std::optional<OnlineInsightAnswer> m_onlineAnswer;
    std::optional<InsightQuestion> m_answeredQuestion;
    std::optional<QString> m_answeredQuestionText;
    std::optional<OnlineInsightErrorCategory> m_errorCategory;
    bool m_lacksHost = false;
    std::vector<std::shared_ptr<OnlineInsightAnswerClient>> m_running;
    quint64 m_generation = 0;
};
