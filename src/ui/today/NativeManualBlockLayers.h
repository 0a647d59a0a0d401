#pragma once

#include "ui/today/NativeLayerFactory.h"
#include "ui/today/NativeTimelineLayer.h"

#include <QSizeF>

#include <optional>

// The three layers of drawing a new block by hand: the lit lane, the dragged range with
// its times, and the bar that creates or drops it. Each `apply` shows its layer; the
// document view hides them.
class NativeManualBlockLaneHoverLayer : public NativeTimelineLayer {
public:
    NativeManualBlockLaneHoverLayer();
    void apply(const QRectF& frame);
    QRectF trailingBorderFrame() const;
    void paint(QPainter& painter) const override;
};

class NativeManualBlockSelectionLayer : public NativeTimelineLayer {
public:
    NativeManualBlockSelectionLayer();
    void apply(const QRectF& frame, const QString& title);
    const NativeTextLayer& title() const { return m_title; }
    void paint(QPainter& painter) const override;

private:
    NativeTextLayer m_title;
};

enum class NativeManualBlockAction { create, cancel };

class NativeManualBlockActionLayer : public NativeTimelineLayer {
public:
    static constexpr QSizeF preferredSize { 220, 40 };
    static constexpr QRectF createArea { 4, 4, 140, 32 };
    static constexpr QRectF cancelArea { 156, 4, 60, 32 };

    NativeManualBlockActionLayer();
    void apply(const QRectF& frame);
    // The button under a point in document coordinates; none while hidden.
    std::optional<NativeManualBlockAction> action(const QPointF& point) const;
    // The button the keyboard is on, ringed while the keyboard shows focus (the pointer over
    // a button changes nothing).
    void setRingedAction(std::optional<NativeManualBlockAction> action) { m_ringed = action; }
    void paint(QPainter& painter) const override;

private:
    NativeTextLayer m_primaryTitle;
    NativeTextLayer m_cancelTitle;
    std::optional<NativeManualBlockAction> m_ringed;
};
