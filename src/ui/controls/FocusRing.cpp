#include "ui/controls/FocusRing.h"

#include "ui/controls/FocusRingOverlay.h"
#include "ui/style/AppColor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt
        || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_CapsLock;
}

// Follows the application's input: which of keyboard and pointer was used last. One for the
// whole program, so a popup chosen from and closed by the keyboard hands back a ringed opener.
class KeyboardFocusWatch final : public QObject {
public:
    using QObject::QObject;
    bool shows = true;

    void set(bool keyboard)
    {
        if (shows == keyboard)
            return;
        shows = keyboard;
        // Only the control holding the keyboard draws a ring: it and whatever draws it.
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return;
        focused->update();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(focused))
            area->viewport()->update();
        if (FocusRingOverlay* overlay = FocusRingOverlay::of(focused))
            overlay->follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_passing = false;
            if (!isModifier(static_cast<QKeyEvent*>(event)->key()))
                set(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_passing = false;
            set(false);
            break;
        case QEvent::Hide:
            // A control that hides with the keyboard passes it on with the reason of a Tab,
            // though no key was pressed (a card rebuilt after a click): that is not the keyboard.
            if (watched->isWidgetType() && QApplication::focusWidget()
                && (watched == QApplication::focusWidget()
                    || static_cast<QWidget*>(watched)->isAncestorOf(QApplication::focusWidget()))) {
                // The pass happens within the hide; a hide that passed nothing leaves no mark.
                m_passing = true;
                QMetaObject::invokeMethod(this, [this] { m_passing = false; }, Qt::QueuedConnection);
            }
            break;
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                m_left = static_cast<QWidget*>(watched);
            break;
        case QEvent::FocusIn: {
            // Only the widget's own: the same event also reaches objects that watch it.
            if (!watched->isWidgetType())
                break;
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A control disabled with the keyboard (a button while its save runs) passes it on
            // with the reason of a Tab too, before anything says it was disabled.
            const bool leftDisabled = m_left && m_left != watched && !m_left->isEnabled();
            const bool passed = std::exchange(m_passing, false) || leftDisabled;
            if (reason == Qt::ShortcutFocusReason
                || (!passed && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)))
                set(true);
            else if (reason == Qt::MouseFocusReason)
                set(false);
            if (FocusRingOverlay* overlay = FocusRingOverlay::of(static_cast<QWidget*>(watched)))
                overlay->follow();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool m_passing = false;
    // The widget that last lost the keyboard.
    QPointer<QWidget> m_left;
};

KeyboardFocusWatch* watch()
{
    static QPointer<KeyboardFocusWatch> instance;
    if (!instance && qApp) {
        instance = new KeyboardFocusWatch(qApp);
        qApp->installEventFilter(instance);
    }
    return instance;
}

// Watching from the start, so the first press is seen before any ring is painted.
void startWatching() { watch(); }
Q_COREAPP_STARTUP_FUNCTION(startWatching)

} // namespace

const QColor& FocusRing::color() { return AppColor::temporalSignal(); }

QRectF FocusRing::around(const QRectF& shape)
{
    return shape.adjusted(-outset, -outset, outset, outset);
}

void FocusRing::stroke(QPainter& painter, const QRectF& shape, qreal radius)
{
    if (shape.isEmpty())
        return;
    // The stroke's middle lies half its width inside the ring's outer edge, concentric with
    // the shape's corners.
    const qreal middle = outset - width / 2;
    const QRectF ring = shape.adjusted(-middle, -middle, middle, middle);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(), width));
    painter.setBrush(Qt::NoBrush);
    const qreal r = radius > 0 ? radius + middle : 0;
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

bool FocusRing::keyboardShowsFocus()
{
    const KeyboardFocusWatch* w = watch();
    return !w || w->shows;
}

void FocusRing::keyboardUsedElsewhere()
{
    if (KeyboardFocusWatch* w = watch())
        w->set(true);
}

bool FocusRing::shows(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->focusPolicy() != Qt::NoFocus && keyboardShowsFocus();
}

void FocusRing::paint(QPainter& painter, const QWidget* widget, const QRectF& shape, qreal radius)
{
    if (!widget)
        return;
    auto* control = const_cast<QWidget*>(widget);
    if (FocusRingOverlay* overlay = FocusRingOverlay::existing(control)) {
        overlay->setShape(shape, radius);
        return;
    }
    if (QRectF(widget->rect()).contains(around(shape))) {
        if (shows(widget))
            stroke(painter, shape, radius);
        return;
    }
    // A window has nothing around it to draw in: the ring lies along the inside of its edge.
    if (widget->isWindow()) {
        if (shows(widget))
            stroke(painter, shape.adjusted(outset, outset, -outset, -outset), std::max<qreal>(0, radius - outset));
        return;
    }
    // No room here: drawn outside the widget, by an overlay made when it takes the keyboard.
    FocusRingOverlay::remember(control, shape, radius);
    // The keyboard came before the first paint: the ring follows once this paint is done.
    if (shows(widget)) {
        const QPointer<QWidget> guard(control);
        QMetaObject::invokeMethod(
            control,
            [guard] {
                if (guard)
                    if (FocusRingOverlay* overlay = FocusRingOverlay::of(guard))
                        overlay->follow();
            },
            Qt::QueuedConnection);
    }
}
