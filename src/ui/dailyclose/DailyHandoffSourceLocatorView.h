#pragma once

#include "app/dailyclose/DailyHandoffSourceLocatorProjection.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class AppStore;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QShortcut;
class QVBoxLayout;

// The read-only source locator over the daily handoff screen: the shown day's blocks on a
// compact timeline with the sources highlighted and scrolled into view, beside the list of
// the sources. Its close control ends the trip, its footer button leaves for the full time
// flow; Escape ends the trip from anywhere on the page it lies over. Everything is read from
// the store at each refresh; nothing is kept between them.
class DailyHandoffSourceLocatorView : public QWidget {
    Q_OBJECT

public:
    struct Scale {
        static constexpr double timeLaneWidth = DailyHandoffSourceLocatorLayout::timeLaneWidth;
        static constexpr double visibilityThreshold = DailyHandoffSourceLocatorLayout::visibilityThreshold;
    };
    static constexpr int timelineWidth = 190;

    DailyHandoffSourceLocatorView(AppStore& store, QWidget* parent = nullptr);
    ~DailyHandoffSourceLocatorView() override;

    static QString factualMetaText(const DailyHandoffSourceLocatorProjection::SourceBlock& block)
    {
        return DailyHandoffSourceLocatorText::factualMeta(block);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Canvas;

    DailyHandoffSourceLocatorProjection projection() const;
    void refresh();
    void followSource();
    void rebuildDetail(const DailyHandoffSourceLocatorProjection& projection);
    void scrollToFirstSource(const DailyHandoffSourceLocatorProjection& projection);

    AppStore& m_store;
    QLabel* m_dateLine = nullptr;
    Canvas* m_canvas = nullptr;
    QScrollArea* m_timeline = nullptr;
    QScrollArea* m_detail = nullptr;
    QAbstractButton* m_openFull = nullptr;
    QPointer<QShortcut> m_escape; // on the page under the locator, or on the locator alone
    std::optional<std::vector<QUuid>> m_shownSourceIDs; // none: no source state
    bool m_scrolledOnce = false;
};
