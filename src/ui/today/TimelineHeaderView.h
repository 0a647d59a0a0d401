#pragma once

#include <QWidget>

// The fixed row of column titles over the timeline, lined up with its four lanes.
class TimelineHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit TimelineHeaderView(QWidget* parent = nullptr);
    // The width the timeline's lanes are laid out for, so the last column stays over the focus lane.
    void setLaneWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_laneWidth = -1;
};
