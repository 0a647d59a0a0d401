#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>

// The key of one invitation event.
struct IvraEventKey {
    QString rawValue;

    friend bool operator==(const IvraEventKey&, const IvraEventKey&) = default;
};

enum class IvraInvitationReceiptDisposition { presented, recalled, dismissed, openedSource, invoked, consumed };

template <>
struct Json::EnumNames<IvraInvitationReceiptDisposition> {
    static constexpr std::array entries { std::pair { IvraInvitationReceiptDisposition::presented, "presented" },
        std::pair { IvraInvitationReceiptDisposition::recalled, "recalled" },
        std::pair { IvraInvitationReceiptDisposition::dismissed, "dismissed" },
        std::pair { IvraInvitationReceiptDisposition::openedSource, "openedSource" },
        std::pair { IvraInvitationReceiptDisposition::invoked, "invoked" },
        std::pair { IvraInvitationReceiptDisposition::consumed, "consumed" } };
};

// The last recorded outcome of one invitation event; one per event key.
struct IvraInvitationReceipt {
    IvraEventKey eventKey;
    QString kind;
    IvraInvitationReceiptDisposition disposition = IvraInvitationReceiptDisposition::presented;
    QDateTime occurredAt;

    friend bool operator==(const IvraInvitationReceipt&, const IvraInvitationReceipt&) = default;
};
