#pragma once

#include "core/FocusSession.h"
#include "core/IdentifierSource.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockCorrectionSignal.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

// What the user told us changes what a draft shows, never how it is cut: a rename shows
// the new title on every event that carried the old one, and a manual focus session lends
// its intention to the first suitable block it overlaps.

// Old title (trimmed) to the title the user gave instead (trimmed), from rename signals.
struct DisplayCorrectionProjection {
    std::map<QString, QString> retitledTitles;

    // Later signals for the same old title win. Only renames with both texts non-empty
    // after trimming count.
    static DisplayCorrectionProjection make(const std::vector<TimeBlockCorrectionSignal>& signals);

    // The title to show for a recognized title; looked up exactly, without trimming.
    QString title(const QString& recognizedTitle) const;

    friend bool operator==(const DisplayCorrectionProjection&, const DisplayCorrectionProjection&) = default;
};

namespace TimeBlockDraftGenerator {

// Sessions in start order each mark at most one block, and a block takes at most one
// session: the block gets the intention as its title and a "Focus 主题" evidence line.
void applyDeclaredFocusContexts(const std::vector<FocusSession>& manualFocusSessions,
    std::vector<TimeBlock>& blocks, const QDateTime& now, const IdentifierSource& newIdentifier);

} // namespace TimeBlockDraftGenerator
