#pragma once

#include <QWidget>

class AppStore;
class DailyHandoffAIReportView;
class DailyHandoffCueList;
class DailyReviewTodoReportView;
class QVBoxLayout;

// The factual report of the day under review: the opening, the time portrait with its pie
// and legend, and the cards of the longest described blocks. Rebuilt from the store's
// time flow whenever it changes; it takes the width it is offered.
class DailyReviewFactsView : public QWidget {
    Q_OBJECT

public:
    explicit DailyReviewFactsView(AppStore& store, QWidget* parent = nullptr);

    DailyReviewTodoReportView* todoReport() const { return m_todoReport; }
    // The online report block, the target of a reveal.
    DailyHandoffAIReportView* aiReport() const { return m_aiReport; }
    // The close's cues with their way to the source locator.
    DailyHandoffCueList* cues() const { return m_cues; }

private:
    void rebuild();

    AppStore& m_store;
    QVBoxLayout* m_column = nullptr; // the local report's sections
    DailyReviewTodoReportView* m_todoReport = nullptr;
    DailyHandoffAIReportView* m_aiReport = nullptr;
    DailyHandoffCueList* m_cues = nullptr;
};
