#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include "ui/controls/EdgeLine.h"
#include "ui/controls/OutlinedControl.h"

#include <functional>

class AppStore;
class QLabel;

// The quiet outlined button of the daily handoff pages: caption 11 medium, 12 px insets,
// 32 px high, a 1 px soft outline with radius 6 stroked on its edge, no fill and no hover state.
class DailyHandoffGhostButton : public QAbstractButton, public OutlinedControl {
    Q_OBJECT

public:
    DailyHandoffGhostButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

// The filled button of the daily handoff pages: caption 11 semibold, 16 px insets, 36 px
// high, radius 6; light fill when enabled, faint when disabled.
class DailyHandoffPrimaryButton : public QAbstractButton {
    Q_OBJECT

public:
    DailyHandoffPrimaryButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

// A filled circle of one colour: legend and project dots.
class DailyHandoffDot : public QWidget {
public:
    DailyHandoffDot(const QColor& color, int side, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The 4 px project bar at the leading edge of a row: radius 2, `inset` px short of the row's
// top and bottom, invisible to the mouse.
class DailyHandoffBar : public QWidget {
public:
    explicit DailyHandoffBar(const QColor& color, int inset = 0, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_inset;
};

// A plain-text label of the handoff pages; `wraps` lets it take as many lines as it needs.
QLabel* dailyHandoffText(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent,
    bool wraps = false);

// A rounded surface of radius 6: filled, optionally outlined, optionally casting the shadow
// colour's shadow of radius 5, 2 px down.
class DailyHandoffSurface : public QWidget, public OutlinedControl {
public:
    DailyHandoffSurface(const QColor& fill, const QColor& stroke = {}, bool shadow = false, QWidget* parent = nullptr);

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_stroke;
};

// The 72 px bar over a daily review page: a back button ("返回日概览"), the title over the
// detail, optional trailing content, a soft rule along the bottom.
// Its line is drawn over its own bottom edge: the content is centred in the whole 72.
class DailyReviewHeader : public EdgeLine {
    Q_OBJECT

public:
    DailyReviewHeader(const QString& title, const QString& detail, QWidget* trailing, std::function<void()> back,
        QWidget* parent = nullptr);
    void setDetail(const QString& detail);

private:
    class QLabel* m_detail = nullptr;
};
