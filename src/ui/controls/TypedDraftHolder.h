#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class QWidget;

// A control in which a todo or a week's goal is typed before it is saved, and held nowhere
// else. The quit question finds every one of them by this type in the open windows, so a
// composer that derives from it cannot be left out.
class TypedDraftHolder {
public:
    enum class Kind { todo, weekGoal };
    struct Draft {
        Kind kind = Kind::todo;
        QString title; // trimmed, never empty
        // The saved todo this draft edits: its title unchanged loses nothing.
        std::optional<QUuid> editingTodoID;
    };

    virtual ~TypedDraftHolder() = default;
    // What is typed and not saved while the control is open; none otherwise.
    virtual std::optional<Draft> typedDraft() const = 0;

protected:
    // Shown by its host (not hidden or fading out after it was closed) on a window that shows.
    static bool isOpen(const QWidget& control);
    // `text` trimmed as a draft of `kind`, none when nothing is typed or `control` is not open.
    static std::optional<Draft> draftOf(const QWidget& control, Kind kind, const QString& text);
};
