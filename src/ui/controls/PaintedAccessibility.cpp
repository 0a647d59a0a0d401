#include "ui/controls/PaintedAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char* const roleProperty = "pallamoAccessibleRole";
const char* const hiddenProperty = "pallamoAccessibleHidden";

class PaintedInterface final : public QAccessibleWidget {
public:
    PaintedInterface(QWidget* widget, QAccessible::Role role, bool hidden)
        : QAccessibleWidget(widget, role)
        , m_hidden(hidden)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (m_hidden)
            s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text t) const override { return m_hidden ? QString() : QAccessibleWidget::text(t); }

private:
    bool m_hidden;
};

QAccessibleInterface* paintedFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    const bool hidden = object->property(hiddenProperty).toBool();
    if (!role.isValid() && !hidden)
        return nullptr;
    return new PaintedInterface(static_cast<QWidget*>(object),
        hidden ? QAccessible::NoRole : static_cast<QAccessible::Role>(role.toInt()), hidden);
}

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void PaintedAccessibility::setRole(QWidget* widget, QAccessible::Role role)
{
    install();
    widget->setProperty(roleProperty, int(role));
}

void PaintedAccessibility::hide(QWidget* widget)
{
    install();
    widget->setProperty(hiddenProperty, true);
}
