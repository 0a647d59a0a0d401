#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What the window system does for the top panel. On X11 the panel is a click-through tool
// window kept above and on every desktop; elsewhere (Wayland) it is an ordinary window as
// large as the surface, placed by the compositor.
class NotchPanelDesktop {
public:
    virtual ~NotchPanelDesktop() = default;

    // Wayland: the panel is an ordinary window the compositor places.
    virtual bool isOrdinaryWindow() const = 0;
    // Before the first show (window type, states) and after each show.
    virtual void prepare(QWidget* panel) = 0;
    virtual void shown(QWidget* panel) = 0;
    // Where the panel takes clicks, in its own coordinates; none: nowhere.
    virtual void setInputRegion(QWidget* panel, const std::optional<QRegion>& region) = 0;
    // Restacks the panel on top of the other windows (a full-screen one only when the
    // window manager allows it).
    virtual void raise(QWidget* panel) = 0;

    // Pointer motion anywhere on the screen; false when the desktop cannot report it.
    virtual bool startPointer(std::function<void()> moved) = 0;
    virtual void stopPointer() = 0;
    // Where the pointer is now, in the coordinates Qt gives; none where the desktop cannot
    // say more cheaply than Qt (the caller then asks Qt).
    virtual std::optional<QPointF> pointer() { return std::nullopt; }
    // The active window or the current desktop changed.
    virtual void startWorkspace(std::function<void()> changed) = 0;
    virtual void stopWorkspace() = 0;
    // Another process is in front and some window of it is as large as the screen.
    virtual bool foreignFullScreen(const QRectF& screen) = 0;

    // The panel takes the keyboard (its text field was clicked) and gives it back to the
    // window that had it.
    virtual void takeKeyboard(QWidget* panel) = 0;
    virtual void giveBackKeyboard() = 0;

    static std::unique_ptr<NotchPanelDesktop> forThisSession();
    // An ordinary window that needs nothing of the window system (Wayland, offscreen).
    static std::unique_ptr<NotchPanelDesktop> plain();
};
