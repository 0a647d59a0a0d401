#pragma once

#include "core/Calendar.h"
#include "ui/today/NativeLayerFactory.h"
#include "ui/today/NativeTimelineLayer.h"
#include "ui/today/NativeTimelineSnapshot.h"

#include <QColor>
#include <QPainterPath>

#include <optional>
#include <utility>
#include <vector>

// One time block: project rail (split between two projects), hatching while it records or
// waits for confirmation, title, time, second and third lines fading in with the height,
// the batch-selection toggle and the idle choices. The chips sit below the detail line,
// so they never cover it; a chip shows whole or not at all, and `optionRects` is exactly
// where they are drawn.
class NativeBlockLayer : public NativeTimelineLayer {
public:
    // The chip band starts below the detail line (47 + 14) with 4 points of air, and chips
    // appear once the whole band and 5 points below it fit.
    static constexpr double chipTop = 65;
    static constexpr double chipHeight = 20;
    static constexpr double chipMinimumHeight = 90;

    NativeBlockLayer();

    void update(const NativeTimelineSnapshot::Block& item);
    void apply(const QRectF& frame, bool isSelected, bool isBatchSelected, bool showsSelectionControls);
    // The times a resize would give the block, or the item's own times when either is absent.
    void applyBoundaryPreview(const std::optional<QDateTime>& startAt, const std::optional<QDateTime>& endAt,
        const Calendar& calendar);
    // The option of the visible chip under a point in document coordinates.
    std::optional<QString> idleChoice(const QPointF& point) const;

    const std::optional<NativeTimelineSnapshot::Block>& item() const { return m_item; }
    const std::vector<std::pair<QString, QRectF>>& optionRects() const { return m_optionRects; }
    const QRectF& selectionToggleFrame() const { return m_selectionToggleFrame; }
    double selectionBoxOpacity() const { return m_selectionBoxOpacity; }
    double checkmarkOpacity() const { return m_checkmarkOpacity; }
    double hatchOpacity() const { return m_hatchOpacity; }
    bool hasHatchPath() const { return !m_hatchPath.isEmpty(); }
    bool isSelected() const { return m_isSelected; }
    double railFraction() const { return m_railFraction; }
    const NativeTextLayer& primary() const { return m_primary; }
    const NativeTextLayer& time() const { return m_time; }
    const NativeTextLayer& label() const { return m_label; }
    const NativeTextLayer& detail() const { return m_detail; }
    const std::vector<NativeTextLayer>& optionLayers() const { return m_optionLayers; }
    const QColor& selectionBoxFill() const { return m_selectionBoxFill; }

    void paint(QPainter& painter) const override;

private:
    std::optional<NativeTimelineSnapshot::Block> m_item;
    NativeTextLayer m_primary;
    NativeTextLayer m_time;
    NativeTextLayer m_label;
    NativeTextLayer m_detail;
    std::vector<NativeTextLayer> m_optionLayers;
    std::vector<double> m_chipWidths;
    std::vector<std::pair<QString, QRectF>> m_optionRects;
    bool m_showsPreview = false;
    QRectF m_selectionToggleFrame;
    QRectF m_checkmarkFrame;
    double m_selectionBoxOpacity = 0;
    double m_checkmarkOpacity = 0;
    QColor m_selectionBoxFill;
    QColor m_selectionBoxStroke;
    QColor m_railColor;
    std::optional<QColor> m_secondaryRailColor;
    bool m_dashedRail = false;
    double m_railFraction = 1;
    double m_hatchOpacity = 0;
    QPainterPath m_hatchPath;
    bool m_isSelected = false;
};
