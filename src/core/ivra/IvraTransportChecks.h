#pragma once

#include "core/ivra/IvraClientError.h"
#include "core/ivra/IvraContractRecords.h"

#include <QByteArray>
#include <QJsonObject>

#include <chrono>
#include <initializer_list>
#include <optional>

// The checks the online client runs on every answer before it trusts it: the raw body's
// exact keys and list bounds before decoding, then the decoded turn answer's provenance,
// identity, source and text lengths. Each returns whether the answer passes.
namespace IvraTransportChecks {

// The object's keys are a subset of `allowed` and hold every key of it not in `optional`
// (a key holding null counts as present).
bool exactKeys(const QJsonObject& object, std::initializer_list<const char*> allowed,
    std::initializer_list<const char*> optional = {});
bool turnShape(const QByteArray& body);
bool planShape(const QByteArray& body);
bool validQuery(const QJsonObject& query);
bool transportMetadata(const IvraResponseProvenance& provenance);
bool turnContract(const IvraContractResponse& response, const IvraContractRequest& request);

} // namespace IvraTransportChecks

// What one turn call did, counted and named without any text of the turn.
struct IvraClientTurnDiagnostic {
    QUuid requestId;
    QUuid turnId;
    QString lensKind;
    QString revision;
    qsizetype sourceCount = 0;
    qsizetype factCount = 0;
    qsizetype userTextCount = 0;
    qsizetype uncertaintyCount = 0;
    qsizetype historyCount = 0;
    qsizetype historyCharacters = 0;
    qsizetype segmentCount = 0;
    qsizetype navigationCount = 0;
    std::int64_t latencyMilliseconds = 0;
    std::optional<QString> routeVersion;
    std::optional<QString> modelVersion;
    std::optional<QString> fallbackReason;
    std::optional<std::int64_t> promptTokens;
    std::optional<std::int64_t> outputTokens;
    std::optional<int> statusCode;
    std::optional<OnlineIvraAIClientError> error;

    friend bool operator==(const IvraClientTurnDiagnostic&, const IvraClientTurnDiagnostic&) = default;

    // `elapsed` from the call's start on a clock that counts through sleep; never below 0.
    static IvraClientTurnDiagnostic make(const IvraContractRequest& request, const IvraContractResponse* response,
        std::optional<int> statusCode, std::optional<OnlineIvraAIClientError> error, std::chrono::nanoseconds elapsed);
};

class IvraClientDiagnosticsSink {
public:
    virtual ~IvraClientDiagnosticsSink() = default;
    // Any thread.
    virtual void record(const IvraClientTurnDiagnostic& diagnostic) = 0;
};

// The shipped sink: diagnostics are made and dropped, never logged or stored.
class NoopIvraClientDiagnosticsSink final : public IvraClientDiagnosticsSink {
public:
    void record(const IvraClientTurnDiagnostic&) override { }
};
