#pragma once

#include <QWidget>

class AppStore;
class QVBoxLayout;

// The factual report of the day under review: the opening, the time portrait with its pie
// and legend, and the cards of the longest described blocks. Rebuilt from the store's
// time flow whenever it changes; it takes the width it is offered.
class DailyReviewFactsView : public QWidget {
    Q_OBJECT

public:
    explicit DailyReviewFactsView(AppStore& store, QWidget* parent = nullptr);

private:
    void rebuild();

    AppStore& m_store;
    QVBoxLayout* m_column = nullptr;
};
