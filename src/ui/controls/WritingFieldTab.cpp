#include "ui/controls/WritingFieldTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class ControlTabFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || !(key->modifiers() & Qt::ControlModifier))
            return false;
        // The same key without Ctrl takes the focus chain's road.
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier);
        QApplication::sendEvent(watched, &plain);
        return true;
    }
};

} // namespace

void WritingFieldTab::letControlTabLeave(QWidget* field)
{
    if (field)
        field->installEventFilter(new ControlTabFilter(field));
}
