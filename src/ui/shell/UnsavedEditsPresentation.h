#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What quitting now would lose: the edits whose save failed and has not succeeded since.
namespace UnsavedEditsPresentation {

struct Input {
    bool userEditNotSaved = false; // a failed save of the user's own edit (todos, blocks, projects, ...)
    bool dayPlanNotSaved = false;
    bool weekPlanNotSaved = false;
    bool thoughtNotSaved = false;
    bool taskDraftNotSaved = false; // a todo typed in a composer still open
    bool weekGoalDraftNotSaved = false; // a week's goal typed in its composer still open
    // Captured activity no file can take now (a file stands where the data folder belongs): its
    // start and end as the user's clock reads them.
    std::optional<std::pair<QString, QString>> activityWithoutPlace;
};

// One line per kind of edit; empty when nothing would be lost.
QStringList lost(const Input& input);

struct Question {
    QString title;
    QString text;
    QString quitButton;
    QString stayButton;
};
// The question asked before quitting; none when nothing would be lost.
std::optional<Question> quitQuestion(const Input& input);

} // namespace UnsavedEditsPresentation
