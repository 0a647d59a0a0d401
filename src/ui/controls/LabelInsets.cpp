#include "ui/controls/LabelInsets.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {

class Keeper final : public QObject {
public:
    Keeper(QLabel* label, const QMargins& insets)
        : QObject(label)
        , m_insets(insets)
    {
        label->installEventFilter(this);
    }

    void setInsets(const QMargins& insets) { m_insets = insets; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish && event->type() != QEvent::StyleChange
            && event->type() != QEvent::ParentChange)
            return false;
        // The label handles the event first (that is where its margins are reset); then its
        // insets go back. Nothing else handles the event after it.
        const QPointer<QObject> alive(watched);
        watched->event(event);
        if (alive)
            static_cast<QLabel*>(watched)->setContentsMargins(m_insets);
        return true;
    }

private:
    QMargins m_insets;
};

} // namespace

namespace LabelInsets {

void set(QLabel* label, const QMargins& insets)
{
    label->setContentsMargins(insets);
    for (QObject* child : label->children()) {
        if (auto* keeper = dynamic_cast<Keeper*>(child)) {
            keeper->setInsets(insets);
            return;
        }
    }
    new Keeper(label, insets);
}

} // namespace LabelInsets
