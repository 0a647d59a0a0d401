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

    // A new conversation's title from its first message: the words joined by single
    // spaces, "新的对话" when there is none, cut to `maximumLength` characters plus "…".
    static QString localTitle(const QString& text, qsizetype maximumLength);

    friend bool operator==(const IvraConversation&, const IvraConversation&) = default;
};
