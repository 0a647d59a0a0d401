#pragma once

#include <QWidget>

class AppStore;

// Where the week's recorded time went: one arc per project (and the unassigned time last) in
// 32 px flat strokes over the track, clockwise from 12 o'clock, the total in the middle. It
// reads the store at every paint and keeps nothing.
class WeekAllocationRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 176;
    explicit WeekAllocationRing(AppStore& store, QWidget* parent = nullptr);
    // Names itself after the store's total (the page calls it when the week changes).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppStore& m_store;
};
