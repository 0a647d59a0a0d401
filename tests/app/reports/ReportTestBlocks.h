#pragma once

#include "core/TimeBlock.h"

#include <QUuid>

#include <optional>

// A titled block with a fresh identifier, for the report request tests.
inline TimeBlock reportTestBlock(
    const QString& title, QDateTime start, std::optional<QDateTime> end, TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = QUuid::createUuid();
    b.title = title;
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    return b;
}
