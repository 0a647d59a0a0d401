#pragma once

#include "core/insights/InsightQuestion.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

// The contract with the online insight answer service: a question with a bounded summary
// of the projection out, a strictly read and validated answer back. Lengths are counted
// in user-perceived characters.
struct OnlineInsightAnswerRequest {
    struct Client {
        QString appVersion;
        QString locale;
        QString timezone;
        friend bool operator==(const Client&, const Client&) = default;
    };
    struct Range {
        InsightRange kind = InsightRange::day;
        QString startDate;
        QString endDateExclusive;
        InsightDataState dataState = InsightDataState::insufficient;
        int blockCount = 0;
        int pendingCount = 0;
        bool hasSemanticUncertainty = false;
        bool dayEndEnhanced = false;
        bool isCurrent = false;
        friend bool operator==(const Range&, const Range&) = default;
    };
    struct Distribution {
        QString name;
        int durationSeconds = 0;
        int blockCount = 0;
        friend bool operator==(const Distribution&, const Distribution&) = default;
    };
    struct Expectation {
        QString name;
        OnlineInsightExpectationPeriod period = OnlineInsightExpectationPeriod::daily;
        int actualSeconds = 0;
        QString expectationText;
        QString deltaText;
        friend bool operator==(const Expectation&, const Expectation&) = default;
    };
    struct StableObservation {
        InsightStableObservation::Kind kind = InsightStableObservation::Kind::continuousTimeBlock;
        QString timeRange;
        int durationSeconds = 0;
        QString source; // "manual", "inferred", "timeBlock"
        std::vector<QString> evidence;
        friend bool operator==(const StableObservation&, const StableObservation&) = default;
    };
    struct Fact {
        QString text;
        QString sourceRange;
        friend bool operator==(const Fact&, const Fact&) = default;
    };
    struct AnalysisFact {
        QString id;
        InsightAnalysisDimension dimension = InsightAnalysisDimension::coverage;
        QString text;
        std::optional<qint64> value;
        std::optional<QString> unit;
        InsightComparisonBasis comparisonBasis = InsightComparisonBasis::selectedRange;
        QString sourceRange;
        friend bool operator==(const AnalysisFact&, const AnalysisFact&) = default;
    };

    QString requestId;
    OnlineInsightQuestionType questionType = OnlineInsightQuestionType::summary;
    QString question;
    Client client;
    Range range;
    std::vector<Distribution> directions;
    std::vector<Distribution> labels;
    std::vector<Expectation> expectations;
    std::optional<StableObservation> stableObservation;
    std::vector<Fact> facts;
    std::vector<AnalysisFact> analysisFacts;

    // Callers check first: the question has an online type, and `explore` has text.
    static OnlineInsightAnswerRequest make(const QUuid& requestId, InsightQuestion question,
        const std::optional<QString>& questionText, const InsightProjection& projection, Client client,
        const Calendar& calendar);
    // Compact JSON with sorted keys, absent optionals left out; none when it cannot be written.
    std::optional<QByteArray> encoded() const;
    friend bool operator==(const OnlineInsightAnswerRequest&, const OnlineInsightAnswerRequest&) = default;
};

struct OnlineInsightAnswer {
    QString answer;
    std::vector<QString> facts;
    QString sourceFactID;
    QString routeVersion;
    QString modelVersion;
    std::optional<QString> fallbackReason;
    friend bool operator==(const OnlineInsightAnswer&, const OnlineInsightAnswer&) = default;
};

// The one error of the answer path; codes never reach the user.
struct OnlineInsightAnswerError {
    enum class Kind { httpStatus, invalidResponse, requestFailed };
    Kind kind = Kind::requestFailed;
    int status = 0;
    QString code;
    static OnlineInsightAnswerError http(int status) { return { Kind::httpStatus, status, {} }; }
    static OnlineInsightAnswerError invalid(QString code) { return { Kind::invalidResponse, 0, std::move(code) }; }
    static OnlineInsightAnswerError failed(QString code) { return { Kind::requestFailed, 0, std::move(code) }; }
    friend bool operator==(const OnlineInsightAnswerError&, const OnlineInsightAnswerError&) = default;
};

enum class OnlineInsightErrorCategory { configuration, transport, server, validation };

namespace OnlineInsightAnswers {

struct Response {
    QString requestId;
    QString source;
    QString answer;
    std::vector<QString> facts;
    std::optional<QString> sourceFactId;
    QString routeVersion;
    QString modelVersion;
    std::optional<QString> fallbackReason;
};

inline constexpr const char* routeVersion = "insights-answers-v3";

// None when a required key is missing, null or of the wrong type.
std::optional<Response> decode(const QByteArray& body);
// The answer, or the code of the first rule that fails.
std::variant<OnlineInsightAnswer, OnlineInsightAnswerError> validated(const Response& response, const QUuid& requestId);
// Decoding and validation of a 2xx body: "decode_failed" for an unreadable one.
std::variant<OnlineInsightAnswer, OnlineInsightAnswerError> read(const QByteArray& body, const QUuid& requestId);
bool containsJudgmentalCopy(const QString& text);
OnlineInsightErrorCategory category(const OnlineInsightAnswerError& error);

} // namespace OnlineInsightAnswers
