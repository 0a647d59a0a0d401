#pragma once

#include <QWidget>

#include <functional>

class AppStore;
class DailyReviewHeader;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The receipt of a saved close: the day's facts on the left, what was kept on the right
// (reflections, tomorrow's carried todos, a notice about later activity, "继续补充").
// Draws nothing without a saved review. `onReopen`, when given, replaces the store's reopen.
class DailyHandoffReceiptView : public QWidget {
    Q_OBJECT

public:
    explicit DailyHandoffReceiptView(AppStore& store, std::function<void()> onReopen = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildArtifact();
    void applyWidths();

    AppStore& m_store;
    std::function<void()> m_onReopen;
    QWidget* m_page = nullptr;
    DailyReviewHeader* m_header = nullptr;
    QWidget* m_gutter = nullptr;
    QHBoxLayout* m_reportRow = nullptr;
    QScrollArea* m_column = nullptr;
    QWidget* m_artifact = nullptr;
};
