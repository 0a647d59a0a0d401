#pragma once

#include "app/dailyclose/DailyHandoffPagePresentation.h"
#include "core/Direction.h"
#include "core/planning/DailyHandoffCue.h"
#include "core/planning/DailyRecurringTodoProjection.h"
#include "ui/controls/OutlinedControl.h"

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class AppStore;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class TopEdgeReveal;

// The blocks a report statement rests on: one muted line, or a summary that opens the list.
class DailyHandoffSourceReferences : public QWidget {
    Q_OBJECT
public:
    explicit DailyHandoffSourceReferences(std::vector<QString> labels, QWidget* parent = nullptr);
    bool isExpanded() const { return m_expanded; }
    QAbstractButton* disclosure() const { return m_disclosure; }
    QWidget* list() const { return m_list; }
    // Holds the list; its room follows the list's fade.
    TopEdgeReveal* reveal() const { return m_reveal; }

private:
    void refresh();

    std::vector<QString> m_labels;
    bool m_expanded = false;
    QAbstractButton* m_disclosure = nullptr;
    QWidget* m_list = nullptr;
    TopEdgeReveal* m_reveal = nullptr;
};

// "今日 Todo" and "今日习惯" of the review day: completion boxes, and while a close is being
// composed the button that puts an open todo on tomorrow's tasks or takes it off again.
class DailyReviewTodoReportView : public QWidget {
    Q_OBJECT
public:
    explicit DailyReviewTodoReportView(AppStore& store, QWidget* parent = nullptr);
    void refresh();

    QLabel* countLabel() const { return m_count; }
    // Per todo id: its completion box and tomorrow button (null when absent).
    QAbstractButton* completionBox(const QUuid& todoID) const;
    QAbstractButton* tomorrowButton(const QUuid& todoID) const;
    QAbstractButton* habitRow(const QUuid& todoID) const;
    bool showsTomorrowTag(const QUuid& todoID) const;
    bool showsHabits() const;

private:
    struct Signature {
        std::vector<ActionTodo> todos;
        std::vector<bool> selected;
        bool composing = false;
        DailyRecurringTodoProjection habits;
        std::vector<Direction> directions;
        friend bool operator==(const Signature&, const Signature&) = default;
    };
    void rebuild();

    AppStore& m_store;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_content = nullptr;
    std::optional<Signature> m_built;
    std::map<QUuid, QAbstractButton*> m_boxes, m_tomorrow, m_habits;
    std::map<QUuid, bool> m_tags;
};

// The online report's three components: status line, retry, adoption, and the source blocks.
class DailyHandoffAIReportView : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    explicit DailyHandoffAIReportView(AppStore& store, QWidget* parent = nullptr);
    void refresh();
    void paintOutlinedShape(QPainter& painter) const override;

    QAbstractButton* retryButton(DailyHandoffReportComponent component) const;
    QLabel* statusLabel(DailyHandoffReportComponent component) const;
    QAbstractButton* adoptProgressButton() const { return m_adoptProgress; }
    std::vector<QAbstractButton*> adoptTodoButtons() const { return m_adoptTodos; }
    std::vector<DailyHandoffSourceReferences*> sourceReferences() const;
    // "在时间流中定位" of each statement with sources, in the order shown.
    std::vector<QAbstractButton*> locateButtons() const { return m_locateButtons; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* component(DailyHandoffReportComponent component, QWidget* content);
    QWidget* section(const DailyHandoffReportSection& section, bool divider, QWidget* parent);

    AppStore& m_store;
    QVBoxLayout* m_column = nullptr;
    std::map<DailyHandoffReportComponent, QAbstractButton*> m_retry;
    std::map<DailyHandoffReportComponent, QLabel*> m_status;
    QAbstractButton* m_adoptProgress = nullptr;
    std::vector<QAbstractButton*> m_adoptTodos;
    std::vector<QAbstractButton*> m_locateButtons;
    struct Signature {
        std::optional<DailyHandoffReport> report;
        ReportPhase phase = ReportPhase::idle;
        DailyHandoffReportComponentStates states;
        std::vector<bool> selected;
        std::vector<std::vector<QString>> labels;
        friend bool operator==(const Signature&, const Signature&) = default;
    };
    Signature signature() const;
    std::optional<Signature> m_built;
};

// The close's cues, each with "在时间流中定位", which lays the source locator over the page.
// Shown only while a close with cues is composed.
class DailyHandoffCueList : public QWidget {
    Q_OBJECT
public:
    explicit DailyHandoffCueList(AppStore& store, QWidget* parent = nullptr);
    void refresh();
    const std::vector<QAbstractButton*>& locateButtons() const { return m_buttons; }

private:
    AppStore& m_store;
    QVBoxLayout* m_column = nullptr;
    std::optional<std::vector<DailyHandoffCue>> m_built;
    std::vector<QAbstractButton*> m_buttons;
};
