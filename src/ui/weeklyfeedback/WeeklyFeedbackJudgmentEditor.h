#pragma once

#include "core/planning/WeeklyFeedbackJudgment.h"

#include <QWidget>

#include <array>
#include <optional>

class WeekPlanStore;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class WeeklyFeedbackGrowingTextEdit;

// The page's right region: "我的回看", last week's one adjustment, the three judgment fields
// and "带着这次回看计划下周". Each field edits a draft that goes to the store at every change;
// the drafts follow the store's judgment except the field just typed in.
class WeeklyFeedbackJudgmentEditor : public QWidget {
    Q_OBJECT
public:
    explicit WeeklyFeedbackJudgmentEditor(WeekPlanStore& store, QWidget* parent = nullptr);

    WeeklyFeedbackGrowingTextEdit* field(WeeklyFeedbackField field) const;
    const QString& draft(WeeklyFeedbackField field) const;
    std::optional<WeeklyFeedbackField> locallyEditedField() const { return m_locallyEdited; }
    QWidget* previousAdjustmentBlock() const { return m_previous; }
    QAbstractButton* planNextWeekButton() const { return m_planNextWeek; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static std::size_t index(WeeklyFeedbackField field) { return static_cast<std::size_t>(field); }
    void draftEdited(WeeklyFeedbackField field, const QString& text);
    // Hands a draft to the store; forgets the local edit when nothing was saved.
    void handOver(WeeklyFeedbackField field);
    void storeJudgmentChanged();
    // Re-reads every draft but the preserved one; each draft that changed is handed over once,
    // after this synchronisation.
    void syncDrafts(std::optional<WeeklyFeedbackField> preserving);
    void showDraft(WeeklyFeedbackField field);
    void refreshPrevious();
    void layoutFields();

    WeekPlanStore& m_store;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QWidget* m_previous = nullptr;
    QLabel* m_previousText = nullptr;
    std::array<WeeklyFeedbackGrowingTextEdit*, 3> m_fields {};
    std::array<QString, 3> m_drafts;
    std::optional<WeeklyFeedbackField> m_locallyEdited;
    QAbstractButton* m_planNextWeek = nullptr;
    int m_fieldWidth = 1;
};
