#pragma once

#include "ui/controls/OutlinedControl.h"

#include "core/planning/ProjectWeeklyContext.h"
#include "ui/controls/TypedDraftHolder.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class DurationInput;
class QPlainTextEdit;
class ShellButton;

// The panel in which a new goal of the week is written: text, project and time reference.
// It hands its entries to `save` and stays as it is when that answers false.
class WeekPlanGoalComposer : public QWidget, public OutlinedControl, public TypedDraftHolder {
    Q_OBJECT
public:
    using Save = std::function<bool(const QString& title, const QUuid& projectID,
        const std::optional<WeeklyTimeReferenceKind>& kind, const std::optional<std::int64_t>& minutes)>;

    WeekPlanGoalComposer(AppStore& store, std::function<void()> cancel, Save save, QWidget* parent = nullptr);
    ~WeekPlanGoalComposer() override;

    QPlainTextEdit* titleField() const { return m_title; }
    std::optional<Draft> typedDraft() const override;
    ShellButton* projectPicker() const { return m_picker; }
    ShellButton* option(int index) const { return m_options.at(index); }
    ShellButton* confirmButton() const { return m_confirm; }
    ShellButton* cancelButton() const { return m_cancel; }
    ShellButton* closeButton() const { return m_close; }
    DurationInput* durationInput() const { return m_duration; }
    const std::optional<QUuid>& projectID() const { return m_projectID; }
    std::int64_t durationMinutes() const { return m_minutes; }
    // The popover of projects while it is open.
    QWidget* popover() const { return m_popover; }

    void togglePopover();
    void chooseProject(const QUuid& projectID);
    void performSave();

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppStore& m_store;
    std::function<void()> m_onCancel;
    Save m_save;
    std::optional<QUuid> m_projectID;
    std::optional<WeeklyTimeReferenceKind> m_kind;
    std::int64_t m_minutes = 240;
    QPlainTextEdit* m_title = nullptr;
    ShellButton* m_close = nullptr;
    ShellButton* m_picker = nullptr;
    std::vector<ShellButton*> m_options;
    DurationInput* m_duration = nullptr;
    ShellButton* m_cancel = nullptr;
    ShellButton* m_confirm = nullptr;
    QWidget* m_popover = nullptr;
};
