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
#include <QStyle>
#include <QWidget>

namespace {

// The dynamic property a style-sheet ring reads.
constexpr char sheetProperty[] = "keyboardFocus";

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

    // A control whose ring comes from a style sheet carries the property the sheet selects by.
    static void restyle(QWidget* widget)
    {
        if (!widget || !widget->styleSheet().contains(QLatin1String(sheetProperty)))
            return;
        const bool ringed = FocusRing::shows(widget);
        if (widget->property(sheetProperty).toBool() == ringed)
            return;
        widget->setProperty(sheetProperty, ringed);
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!isModifier(static_cast<QKeyEvent*>(event)->key()))
                set(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            set(false);
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (event->type() == QEvent::FocusIn) {
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                    set(true);
                else if (reason == Qt::MouseFocusReason)
                    set(false);
            }
            if (watched->isWidgetType())
                restyle(static_cast<QWidget*>(watched));
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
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
        if (QWidget* parent = focused->parentWidget()) {
            parent->update(focused->geometry().adjusted(-8, -8, 8, 8));
            for (auto* overlay : parent->findChildren<FocusRingOverlay*>(Qt::FindDirectChildrenOnly)) {
                if (overlay->control() == focused)
                    overlay->follow();
            }
        }
        restyle(focused);
    }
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

void FocusRing::stroke(QPainter& painter, const QRectF& bounds, qreal radius)
{
    const qreal half = width / 2;
    const QRectF ring = bounds.adjusted(half, half, -half, -half);
    if (ring.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(), width));
    painter.setBrush(Qt::NoBrush);
    const qreal r = std::max<qreal>(0, radius - half);
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

bool FocusRing::keyboardShowsFocus()
{
    const KeyboardFocusWatch* w = watch();
    return !w || w->shows;
}

bool FocusRing::shows(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->focusPolicy() != Qt::NoFocus && keyboardShowsFocus();
}

void FocusRing::paint(QPainter& painter, const QWidget* widget, const QRectF& bounds, qreal radius)
{
    if (shows(widget))
        stroke(painter, bounds, radius);
}

QString FocusRing::styleSheet(const char* type, int radius)
{
    const QString name = QString::fromLatin1(type);
    return QStringLiteral("%1 { border: %2px solid transparent; border-radius: %3px; }"
                          " %1:focus[%5=\"true\"] { border-color: %4; }")
        .arg(name, QString::number(int(width)), QString::number(radius), color().name(), QLatin1String(sheetProperty));
}
