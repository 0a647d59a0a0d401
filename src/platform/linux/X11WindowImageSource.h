#pragma once

#include "capture/visual/LocalVisualContextAnalyzer.h"

#include <QString>

#include <mutex>

struct xcb_connection_t;

// Window pixels on X11 through the Composite extension: while window images are in use the
// top-level windows are kept redirected, so an occluded window still has its own pixels.
// Any X11 client may read any window; the caller asks only with the user's consent.
class X11WindowImageSource final : public VisualWindowImageSource {
public:
    explicit X11WindowImageSource(QString display = {});
    ~X11WindowImageSource() override;

    bool isAvailable() override;
    std::optional<QSize> onScreenWindowSize(quint32 windowID) override;
    std::optional<QImage> captureWindow(quint32 windowID) override;

private:
    bool ensureConnection();

    QString m_display;
    std::mutex m_mutex;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    bool m_hasComposite = false;
    bool m_redirected = false;
    bool m_failed = false;
};
