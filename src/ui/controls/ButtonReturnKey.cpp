#include "ui/controls/ButtonReturnKey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Marks a panel that keeps Return; a child of the panel, so it goes with it.
class ReturnKeeper final : public QObject {
public:
    ReturnKeeper(QWidget* panel, QAbstractButton* defaultButton)
        : QObject(panel)
        , defaultButton(defaultButton)
    {
    }
    QPointer<QAbstractButton> defaultButton;
};

ReturnKeeper* keeperOf(const QWidget* widget)
{
    // Not findChild: without a meta-object of its own, any child would pass its cast.
    for (QObject* child : widget->children())
        if (auto* keeper = dynamic_cast<ReturnKeeper*>(child))
            return keeper;
    return nullptr;
}

bool isReturn(const QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Ctrl+Return and Shift+Return keep their own meanings.
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class Presser final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Only where the key starts: a parent the key went on to is no longer the one pressed.
        if (!button || !button->hasFocus() || !isReturn(key))
            return false;
        QAbstractButton* pressed = button;
        for (const QWidget* up = button; up; up = up->isWindow() ? nullptr : up->parentWidget()) {
            if (const ReturnKeeper* keeper = keeperOf(up)) {
                if (!keeper->defaultButton)
                    return false;
                pressed = keeper->defaultButton;
                break;
            }
        }
        // A held key presses once, as a held Space does.
        if (!key->isAutoRepeat() && pressed->isEnabled() && pressed->isVisible())
            pressed->click();
        return true;
    }
};

} // namespace

void ButtonReturnKey::install()
{
    static Presser* presser = nullptr;
    if (presser || !qApp)
        return;
    presser = new Presser(qApp);
    qApp->installEventFilter(presser);
}

void ButtonReturnKey::keepFor(QWidget* panel, QAbstractButton* defaultButton)
{
    if (!panel)
        return;
    if (ReturnKeeper* keeper = keeperOf(panel)) {
        keeper->defaultButton = defaultButton;
        return;
    }
    new ReturnKeeper(panel, defaultButton);
}
