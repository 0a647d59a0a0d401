#pragma once

#include "core/ivra/IvraLens.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

// One stored conversation with the companion.
struct IvraConversation {
    QUuid id;
    IvraLens lens;
    QString title;
    QDateTime createdAt;
    // Moves on creation, an appended user message, a completed turn and a rename.
    QDateTime updatedAt;

    friend bool operator==(const IvraConversation&, const IvraConversation&) = default;
};
