#pragma once

#include "core/Json.h"

#include <exception>

// How one exchange with the companion service failed.
enum class OnlineIvraAIClientError {
    missingConfiguration,
    invalidConfiguration,
    credentialUnavailable,
    requestTooLarge,
    unauthorized,
    forbidden,
    rateLimited,
    serverFailure,
    transportFailure,
    timeout,
    cancelled,
    responseTooLarge,
    malformedResponse,
};

template <>
struct Json::EnumNames<OnlineIvraAIClientError> {
    using E = OnlineIvraAIClientError;
    static constexpr std::array entries { std::pair { E::missingConfiguration, "missingConfiguration" },
        std::pair { E::invalidConfiguration, "invalidConfiguration" },
        std::pair { E::credentialUnavailable, "credentialUnavailable" },
        std::pair { E::requestTooLarge, "requestTooLarge" }, std::pair { E::unauthorized, "unauthorized" },
        std::pair { E::forbidden, "forbidden" }, std::pair { E::rateLimited, "rateLimited" },
        std::pair { E::serverFailure, "serverFailure" }, std::pair { E::transportFailure, "transportFailure" },
        std::pair { E::timeout, "timeout" }, std::pair { E::cancelled, "cancelled" },
        std::pair { E::responseTooLarge, "responseTooLarge" },
        std::pair { E::malformedResponse, "malformedResponse" } };
};

struct OnlineIvraAIClientFailure : std::exception {
    explicit OnlineIvraAIClientFailure(OnlineIvraAIClientError error)
        : error(error)
    {
    }
    const char* what() const noexcept override { return "Ivra client failure"; }
    OnlineIvraAIClientError error;
};
