#include "ui/controls/PaintedAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QWidget>

namespace {

const char* const roleProperty = "pallamoAccessibleRole";
const char* const hiddenProperty = "pallamoAccessibleHidden";
const char* const choiceProperty = "pallamoAccessibleChoice";
const char* const disclosedProperty = "pallamoAccessibleDisclosed";

// A button that shows and hides a part below it: expanded while that part shows.
class DisclosureInterface final : public QAccessibleWidget {
public:
    explicit DisclosureInterface(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        auto* body = qobject_cast<QWidget*>(widget()->property(disclosedProperty).value<QObject*>());
        s.expanded = body && !body->isHidden();
        s.collapsed = !s.expanded;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? static_cast<QAbstractButton*>(widget())->text() : own;
    }
    QStringList actionNames() const override { return QStringList { pressAction() } + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

class CheckedButtonInterface final : public QAccessibleWidget {
public:
    CheckedButtonInterface(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? button()->text() : own;
    }
    QStringList actionNames() const override { return QStringList { pressAction() } + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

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
    // A painted button is pressed as the keyboard presses it.
    QStringList actionNames() const override
    {
        const QStringList own = QAccessibleWidget::actionNames();
        return role() == QAccessible::Button ? QStringList { pressAction() } + own : own;
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || role() != QAccessible::Button) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &release);
    }

private:
    bool m_hidden;
};

// The program as tools see it: its windows, popups (menus, pickers) included. Qt's own leaves
// popup windows out of the tree, so an open menu could be heard but never found.
class ApplicationInterface final : public QAccessibleInterface {
public:
    bool isValid() const override { return qApp != nullptr; }
    QObject* object() const override { return qApp; }
    QWindow* window() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int index) const override
    {
        const QObjectList roots = windows();
        return index >= 0 && index < roots.size() ? QAccessible::queryAccessibleInterface(roots.at(index)) : nullptr;
    }
    int childCount() const override { return int(windows().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(windows().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (QWindow* focused = QGuiApplication::focusWindow())
            return focused->accessibleRoot();
        return nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return QGuiApplication::applicationName();
        case QAccessible::Description:
            return QGuiApplication::applicationFilePath();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }

private:
    static QObjectList windows()
    {
        QObjectList roots;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->type() == Qt::Desktop)
                continue;
            if (QAccessibleInterface* root = w->accessibleRoot(); root && root->object())
                roots.append(root->object());
        }
        return roots;
    }
};

QAccessibleInterface* paintedFactory(const QString&, QObject* object)
{
    if (object && object == qApp)
        return new ApplicationInterface;
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(disclosedProperty).isValid())
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new DisclosureInterface(button);
    if (object->property(choiceProperty).toBool())
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new CheckedButtonInterface(button, QAccessible::RadioButton);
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
        // The application's face may be made already (a tool asked early): ours replaces it.
        if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(qApp); made && !dynamic_cast<ApplicationInterface*>(made)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
            QAccessible::registerAccessibleInterface(new ApplicationInterface);
        }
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

void PaintedAccessibility::setExclusiveChoice(QAbstractButton* button)
{
    install();
    button->setCheckable(true);
    button->setProperty(choiceProperty, true);
    // Registered for the button now: a class without its own meta object is answered by Qt's
    // button face before any factory of ours, and a face made before is replaced.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(button); made && made->role() != QAccessible::RadioButton) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::registerAccessibleInterface(new CheckedButtonInterface(button, QAccessible::RadioButton));
    }
}

QAccessibleInterface* PaintedAccessibility::checkedButtonInterface(QAbstractButton* button, QAccessible::Role role)
{
    return new CheckedButtonInterface(button, role);
}

void PaintedAccessibility::setDisclosure(QAbstractButton* button, QWidget* body)
{
    install();
    button->setProperty(disclosedProperty, QVariant::fromValue<QObject*>(body));
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(button); made && !made->state().expandable) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::registerAccessibleInterface(new DisclosureInterface(button));
    }
}

void PaintedAccessibility::disclosureChanged(QAbstractButton* button)
{
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}
