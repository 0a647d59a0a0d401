#pragma once

#include <QStringList>
#include <QWidget>

class AppStore;
class DailyHandoffAIReportView;
class DailyHandoffCueList;
class DailyReviewTodoReportView;
class QVBoxLayout;

// The factual report of the day under review: the opening, the time portrait with its pie
// and legend, and the cards of the longest described blocks. Rebuilt from the store's
// time flow whenever it changes, and as the recording block grows with the timeline's present
// once its words change; it takes the width it is offered.
class DailyReviewFactsView : public QWidget {
    Q_OBJECT

public:
    explicit DailyReviewFactsView(AppStore& store, QWidget* parent = nullptr);

    DailyReviewTodoReportView* todoReport() const { return m_todoReport; }
    // The online report block, the target of a reveal.
    DailyHandoffAIReportView* aiReport() const { return m_aiReport; }
    // The close's cues with their way to the source locator.
    DailyHandoffCueList* cues() const { return m_cues; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void followPresent();

    AppStore& m_store;
    QVBoxLayout* m_column = nullptr; // the local report's sections
    DailyReviewTodoReportView* m_todoReport = nullptr;
    DailyHandoffAIReportView* m_aiReport = nullptr;
    DailyHandoffCueList* m_cues = nullptr;
    QStringList m_shownTexts;
    bool m_behindPresent = false; // the present moved on while the view was hidden
};
