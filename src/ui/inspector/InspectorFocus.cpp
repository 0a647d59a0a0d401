#include "ui/inspector/InspectorFocus.h"
#include "ui/shell/KeyboardKeeper.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace InspectorFocus {

namespace {

bool takesKeyboard(const QWidget* widget)
{
    if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() || !widget->isVisibleTo(widget->window()))
        return false;
    if (!widget->accessibleName().isEmpty())
        return true;
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && !button->text().isEmpty();
}

std::vector<QWidget*> matching(const QWidget* parent, const Step& step)
{
    std::vector<QWidget*> found;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && widget->objectName() == step.objectName
            && QString::fromLatin1(widget->metaObject()->className()) == step.className)
            found.push_back(widget);
    }
    return found;
}

} // namespace

QWidget* windowFocus(const QWidget* within)
{
    return within ? within->window()->focusWidget() : nullptr;
}

std::optional<Path> capture(const QWidget* root)
{
    QWidget* focus = windowFocus(root);
    if (!root || !focus || (focus != root && !root->isAncestorOf(focus)))
        return std::nullopt;
    Path path;
    for (QWidget* w = focus; w && w != root; w = w->parentWidget()) {
        Step step { QString::fromLatin1(w->metaObject()->className()), w->objectName(), 0 };
        if (QWidget* parent = w->parentWidget()) {
            const auto siblings = matching(parent, step);
            step.index = static_cast<int>(std::find(siblings.begin(), siblings.end(), w) - siblings.begin());
        }
        path.insert(path.begin(), step);
    }
    if (!path.empty())
        path.back().item = KeyboardKeeper::itemOf(focus);
    return path;
}

namespace {

QWidget* firstControlWhere(const QWidget* root, const std::function<bool(const QWidget*)>& fits)
{
    if (!root)
        return nullptr;
    // The chain from the root on; a rebuilt part may stand anywhere in it, so the whole chain
    // is walked once.
    QWidget* start = const_cast<QWidget*>(root);
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && takesKeyboard(w) && fits(w))
            return w;
    }
    return nullptr;
}

} // namespace

QWidget* firstControl(const QWidget* root)
{
    return firstControlWhere(root, [](const QWidget*) { return true; });
}

void give(QWidget* widget)
{
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
}

bool restore(QWidget* root, const Path& path)
{
    if (!root)
        return false;
    QWidget* reached = root;
    for (const Step& step : path) {
        const auto found = matching(reached, step);
        if (found.empty())
            break;
        reached = found[std::min<std::size_t>(static_cast<std::size_t>(step.index), found.size() - 1)];
    }
    const QString item = path.empty() ? QString() : path.back().item;
    const auto fits = [&item](const QWidget* w) {
        return !KeyboardKeeper::changesAnItem(w) || KeyboardKeeper::itemOf(w) == item;
    };
    QWidget* target = nullptr;
    if (reached != root && takesKeyboard(reached) && fits(reached))
        target = reached;
    // The control itself went: the first one of the deepest part still there.
    for (QWidget* part = reached; !target && part && part != root; part = part->parentWidget())
        target = firstControlWhere(part, fits);
    if (!target && reached != root)
        target = firstControlWhere(root, fits);
    if (!target)
        return false;
    give(target);
    return true;
}

} // namespace InspectorFocus
