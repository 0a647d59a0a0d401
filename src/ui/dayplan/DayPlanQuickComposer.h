#pragma once

#include "app/store/GlobalCaptureRequest.h"
#include "ui/dayplan/DayPlanComposerSaveIssue.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/controls/TypedDraftHolder.h"

#include <QPointer>

#include <functional>

class ProjectsStore;
class TimelineStore;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TodoNoteField;
class QWidget;

// The compact todo card of every host: title, a note while editing (where the host keeps
// notes), project, and where the host allows it the core/task choice. It edits a draft the
// host hands in and never writes to the store; save, cancel and retry are the host's. A save
// that did not take is said on the card, with a retry, and the draft stays.
class DayPlanQuickComposer : public DayPlanCard, public TypedDraftHolder {
    Q_OBJECT
public:
    struct Options {
        bool showsNote = false; // the host can store a note
        bool showsDestinationPicker = false;
        // Opens a new-project sheet and answers the created project's identifier; absent:
        // the shared new-project sheet over the composer's window.
        std::function<void(std::function<void(QUuid)>)> createProject;
    };

    DayPlanQuickComposer(ProjectsStore& projects, TimelineStore& timeline, Options options, QWidget* parent = nullptr);

    void setDraft(const DayPlanComposerState& draft, const QString& note = {});
    const DayPlanComposerState& draft() const { return m_draft; }
    std::optional<Draft> typedDraft() const override;
    QString note() const;
    void setShowsDestinationPicker(bool shows);
    void focusTitle();
    // Shows why the last save did not take (none: hides it); a new draft hides it too.
    void showSaveIssue(const std::optional<DayPlanComposerSaveIssue>& issue);
    const std::optional<DayPlanComposerSaveIssue>& saveIssue() const { return m_saveIssue; }

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* noteField() const { return m_note; }
    ShellButton* projectChip() const { return m_chip; }
    ShellButton* saveButton() const { return m_save; }
    ShellButton* cancelButton() const { return m_cancel; }
    ShellButton* retryButton() const { return m_retry; }
    QLabel* issueHeadline() const { return m_issueHeadline; }
    QLabel* issueDetail() const { return m_issueDetail; }
    ShellButton* coreSegment() const { return m_core; }
    ShellButton* taskSegment() const { return m_task; }
    // The project popover while open (rows are buttons named by their titles).
    QWidget* projectPopover() const { return m_popover; }
    void openProjectPopover();

Q_SIGNALS:
    void cancelRequested();
    void saveRequested();
    void retryRequested();

private:
    void refresh();
    void chooseProject(std::optional<QUuid> projectID);

    ProjectsStore& m_projects;
    TimelineStore& m_timeline; // for the new-project sheet
    Options m_options;
    DayPlanComposerState m_draft;
    QLineEdit* m_title = nullptr;
    TodoNoteField* m_noteBox = nullptr;
    QPlainTextEdit* m_note = nullptr; // the note field's editor
    QWidget* m_noteGap = nullptr;
    ShellButton* m_chip = nullptr;
    QWidget* m_chipDot = nullptr;
    QWidget* m_segments = nullptr;
    ShellButton* m_core = nullptr;
    ShellButton* m_task = nullptr;
    ShellButton* m_cancel = nullptr;
    ShellButton* m_save = nullptr;
    QPointer<QWidget> m_popover;
    QWidget* m_issueRow = nullptr;
    QLabel* m_issueHeadline = nullptr;
    QLabel* m_issueDetail = nullptr;
    ShellButton* m_retry = nullptr;
    std::optional<DayPlanComposerSaveIssue> m_saveIssue;
};
