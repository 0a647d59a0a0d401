#pragma once

#include "core/planning/ProjectWeeklyContext.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/controls/TypedDraftHolder.h"

class AppStore;
class ClampedTextLabel;
class QPlainTextEdit;

// The card that turns a project's weekly goal into a todo of the week.
class DayPlanWeeklyTodoComposer : public DayPlanCard, public TypedDraftHolder {
    Q_OBJECT
public:
    explicit DayPlanWeeklyTodoComposer(AppStore& store, QWidget* parent = nullptr);

    void setContext(const ProjectWeeklyContext& context);
    QString title() const;
    std::optional<Draft> typedDraft() const override { return draftOf(*this, Kind::todo, title()); }
    void setTitle(const QString& title);
    void focusTitle();

    QPlainTextEdit* titleField() const { return m_title; }
    // The lines the title field shows: one to three, longer titles scroll inside it.
    int titleLines() const;
    ClampedTextLabel* caption() const { return m_caption; }
    ShellButton* saveButton() const { return m_save; }
    ShellButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelRequested();
    void saveRequested();
    // The title field grew or shrank: the host places the card again.
    void heightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitTitle();

    AppStore& m_store;
    QPlainTextEdit* m_title = nullptr;
    QWidget* m_dotHolder = nullptr;
    ClampedTextLabel* m_caption = nullptr;
    ShellButton* m_cancel = nullptr;
    ShellButton* m_save = nullptr;
};
