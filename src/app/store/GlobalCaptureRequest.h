#pragma once

#include "core/planning/DayPlanDestination.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// The initial state of the compact todo composer.
struct DayPlanComposerState {
    QString title;
    std::optional<QUuid> projectID;
    DayPlanDestination destination = DayPlanDestination::task;
    std::optional<QUuid> editingTodoID;

    friend bool operator==(const DayPlanComposerState&, const DayPlanComposerState&) = default;
};

// What the floating quick-capture panel shows: a todo composer or a note on a block.
struct GlobalCaptureRequest {
    struct Todo {
        DayPlanComposerState composer;
        friend bool operator==(const Todo&, const Todo&) = default;
    };
    struct TimeBlockNote {
        QUuid blockID;
        std::optional<QDateTime> anchor; // when the note was asked for
        friend bool operator==(const TimeBlockNote&, const TimeBlockNote&) = default;
    };

    std::variant<Todo, TimeBlockNote> value;

    static GlobalCaptureRequest todo(DayPlanComposerState composer) { return { Todo { std::move(composer) } }; }
    static GlobalCaptureRequest timeBlockNote(QUuid blockID, std::optional<QDateTime> anchor)
    {
        return { TimeBlockNote { blockID, std::move(anchor) } };
    }
    const Todo* asTodo() const { return std::get_if<Todo>(&value); }
    const TimeBlockNote* asTimeBlockNote() const { return std::get_if<TimeBlockNote>(&value); }

    friend bool operator==(const GlobalCaptureRequest&, const GlobalCaptureRequest&) = default;
};
