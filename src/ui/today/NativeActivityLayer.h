#pragma once

#include "ui/today/NativeLayerFactory.h"
#include "ui/today/NativeTimelineLayer.h"
#include "ui/today/NativeTimelineSnapshot.h"

#include <QImage>

#include <functional>
#include <optional>
#include <vector>

// One stretch of captured activity: a stripe, up to four application icons, and the
// application name only where there is no icon. The whole item fades in from 2 points.
class NativeActivityLayer : public NativeTimelineLayer {
public:
    using IconSource = std::function<std::optional<QImage>(const QString&)>;

    // `icons` defaults to the process-wide icon cache.
    explicit NativeActivityLayer(IconSource icons = {});

    void update(const NativeTimelineSnapshot::Activity& item);
    // The layout depends on the frame alone; the scale is passed for symmetry with blocks.
    void apply(const QRectF& frame, double pixelsPerHour);

    const std::optional<NativeTimelineSnapshot::Activity>& item() const { return m_item; }
    const std::vector<QRectF>& iconFrames() const { return m_iconFrames; }
    double iconOpacity() const { return m_iconOpacity; }
    const NativeTextLayer& title() const { return m_title; }
    const NativeTextLayer& durationLabel() const { return m_durationLabel; }

    void paint(QPainter& painter) const override;

private:
    IconSource m_icons;
    std::optional<NativeTimelineSnapshot::Activity> m_item;
    NativeTextLayer m_title;
    NativeTextLayer m_durationLabel;
    std::vector<QImage> m_iconImages;
    std::vector<QRectF> m_iconFrames;
    double m_iconOpacity = 0;
};
