#pragma once

#include "app/online/ReportStates.h"

#include <QString>

#include <exception>

// How a report call failed: an HTTP status outside 200...299, an unusable answer (with a
// short code such as "decode_failed" or a contract's validation code), or a request that was
// not made or did not complete (with a short code or the network error's name).
struct ReportClientError {
    enum class Kind { httpStatus, invalidResponse, requestFailed };
    Kind kind = Kind::requestFailed;
    int status = 0; // httpStatus only
    QString code; // invalidResponse and requestFailed

    static ReportClientError http(int status) { return { Kind::httpStatus, status, {} }; }
    static ReportClientError invalid(QString code) { return { Kind::invalidResponse, 0, std::move(code) }; }
    static ReportClientError failed(QString code) { return { Kind::requestFailed, 0, std::move(code) }; }

    // httpStatus: server; invalidResponse: validation; requestFailed: transport.
    ReportErrorCategory category() const;
    friend bool operator==(const ReportClientError&, const ReportClientError&) = default;
};

// What a contract's decoding throws to name its own validation code.
struct ReportContractViolation : std::exception {
    explicit ReportContractViolation(ReportClientError error)
        : error(std::move(error))
    {
    }
    const char* what() const noexcept override { return "report contract violated"; }
    ReportClientError error;
};
