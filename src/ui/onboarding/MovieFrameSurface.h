#pragma once

#include <QImage>
#include <QMutex>
#include <QThread>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// Where a movie's frames are painted, scaled to fit on black. The frames are turned into
// pixels by the CPU at the size they are painted: no graphics driver is loaded for them, so
// nothing of one stays with the process once the movie is gone. That work runs on a thread of
// the surface's own, on the newest frame only: a frame that arrives while it is busy replaces
// the one waiting, and the picture is painted once it is ready.
class MovieFrameSurface : public QWidget {
    Q_OBJECT
public:
    explicit MovieFrameSurface(QWidget* parent = nullptr);
    ~MovieFrameSurface() override;
    QVideoSink* sink() const { return m_sink; }
    // The frame shown last, as painted (null before the first frame).
    const QImage& painted() const { return m_painted; }
    // `frame`'s picture at `size` (nearest pixels), or a null image for a frame it cannot read.
    static QImage pixels(QVideoFrame frame, const QSize& size);

Q_SIGNALS:
    // A frame's picture is ready and will be shown at the next paint.
    void pictureReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Hands the newest frame, at the size it is painted now, to the conversion thread.
    void requestPicture();
    void convertNewest();

    QVideoSink* m_sink = nullptr;
    QVideoFrame m_frame;
    // Counts the frames received; a picture of a frame received before the last empty one is
    // not shown.
    quint64 m_frameSerial = 0;
    quint64 m_clearedSerial = 0;
    QImage m_painted;
    QThread m_converting;
    QObject* m_converter = nullptr;
    // What the conversion thread takes next; guarded by m_waitingLock.
    QMutex m_waitingLock;
    QVideoFrame m_waitingFrame;
    QSize m_waitingSize;
    qreal m_waitingRatio = 1;
    quint64 m_waitingSerial = 0;
    bool m_conversionQueued = false;
};
