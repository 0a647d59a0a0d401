#pragma once

#include "core/planning/ThoughtDay.h"

#include <QDateTime>
#include <QWidget>

#include <vector>

class StoreContext;
class ThoughtsStore;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ShellButton;
class ThoughtEditorRow;

// The large reading and editing view of the thoughts: a week date rail with day counts and
// an all-days row beside the days' editable thoughts. The selected day lives in the store.
class ThoughtsExpandedView : public QWidget {
    Q_OBJECT
public:
    ThoughtsExpandedView(ThoughtsStore& thoughts, const StoreContext& context, const QDateTime& fallbackDate, QWidget* parent = nullptr);
    ~ThoughtsExpandedView() override;

    // Shows one expanded view over `anchor`'s window, unless that window already shows one.
    static ThoughtsExpandedView* present(ThoughtsStore& thoughts, const StoreContext& context, QWidget* anchor, const QDateTime& fallbackDate);

    QDateTime weekStart() const { return m_weekStart; }
    void pageWeeks(int offset);
    void selectAllDays();
    void selectDay(const QDateTime& date);
    // Commits every row, then closes the sheet and clears the store's expanded flag.
    void close();

    // The rows built so far (the days further down are built as they scroll into view).
    std::vector<ThoughtEditorRow*> rows() const;
    // Builds the days not yet on screen.
    void buildAllDays() { appendDays(1 << 30); }
    QLabel* totalLabel() const { return m_total; }
    QSize sizeHint() const override;

protected:
    // Escape closes the sheet as its close button does, after the rows commit.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commitRows();
    std::vector<ThoughtDay> loadDays() const;
    void appendDays(int rowBudget);
    static constexpr int initialRows = 12;
    void rebuildRail(const std::vector<ThoughtDay>& days);
    void rebuildReading(const std::vector<ThoughtDay>& days);

    ThoughtsStore& m_thoughts;
    const StoreContext& m_context;
    QDateTime m_fallbackDate;
    QDateTime m_weekStart;
    QVBoxLayout* m_railDates = nullptr;
    QLabel* m_weekTitle = nullptr;
    QLabel* m_total = nullptr;
    ShellButton* m_allDays = nullptr;
    QScrollArea* m_reading = nullptr;
    QWidget* m_readingContent = nullptr;
    bool m_closing = false;
    std::vector<ThoughtDay> m_pendingDays;
    std::size_t m_nextDay = 0;
    bool m_showsDividers = false;
    QVBoxLayout* m_readingColumn = nullptr;
};
