#pragma once

#include <QPainter>
#include <QRectF>

// What every item of the timeline draws through: a frame in document coordinates, a
// stacking position and a paint step. Layers are plain objects the document view keeps
// one per item identifier; they lay themselves out in `apply` with arithmetic only and
// paint exactly what that layout recorded.
class NativeTimelineLayer {
public:
    virtual ~NativeTimelineLayer() = default;

    const QRectF& frame() const { return m_frame; }
    double zPosition() const { return m_zPosition; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    double opacity() const { return m_opacity; }

    virtual void paint(QPainter& painter) const = 0;

    // The item's span in seconds from the day's start, kept at each snapshot so a zoom
    // frame places the layer with arithmetic alone.
    void setSpan(double startSeconds, double endSeconds)
    {
        m_startSeconds = startSeconds;
        m_endSeconds = endSeconds;
    }
    double spanY(double pixelsPerHour, double topInset) const
    {
        return topInset + pixelsPerHour * (m_startSeconds > 0 ? m_startSeconds : 0) / 3600;
    }
    double spanHeight(double pixelsPerHour) const
    {
        const double h = pixelsPerHour * (m_endSeconds - m_startSeconds) / 3600;
        return h > 0 ? h : 0;
    }

protected:
    QRectF m_frame;
    double m_zPosition = 0;
    bool m_hidden = false;
    double m_opacity = 1;
    double m_startSeconds = 0;
    double m_endSeconds = 0;
};
