#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// Where a movie's frames are painted, scaled to fit on black. The frames are turned into
// pixels by the CPU at the size they are painted: no graphics driver is loaded for them, so
// nothing of one stays with the process once the movie is gone.
class MovieFrameSurface : public QWidget {
    Q_OBJECT
public:
    explicit MovieFrameSurface(QWidget* parent = nullptr);
    QVideoSink* sink() const { return m_sink; }
    // The frame shown last, as painted (null before the first frame).
    const QImage& painted() const { return m_painted; }
    // `frame`'s picture at `size` (nearest pixels), or a null image for a frame it cannot read.
    static QImage pixels(QVideoFrame frame, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink = nullptr;
    QVideoFrame m_frame;
    QImage m_painted;
};
