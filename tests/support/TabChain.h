#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// The widgets Tab goes through from `from`, once round its window's chain: those that take
// Tab, are enabled and would show with the window (Tab passes over the others).
inline std::vector<QWidget*> tabStopsAfter(QWidget* from)
{
    std::vector<QWidget*> stops;
    for (QWidget* step = from->nextInFocusChain(); step && step != from; step = step->nextInFocusChain()) {
        if ((step->focusPolicy() & Qt::TabFocus) && step->isEnabled() && step->isVisibleTo(step->window()))
            stops.push_back(step);
    }
    return stops;
}

// Whether `widget` is `part` or inside it.
inline bool holds(const QWidget* part, const QWidget* widget)
{
    return part && (part == widget || part->isAncestorOf(widget));
}

// Who owns each stop Tab goes through from `from`, in order, as `ownerOf` names them; a run
// of stops of one owner is named once, and a stop named "" is passed over.
inline std::vector<std::string> tabOwnersAfter(
    QWidget* from, const std::function<std::string(QWidget*)>& ownerOf)
{
    std::vector<std::string> owners;
    for (QWidget* stop : tabStopsAfter(from)) {
        std::string owner = ownerOf(stop);
        if (!owner.empty() && (owners.empty() || owners.back() != owner))
            owners.push_back(std::move(owner));
    }
    return owners;
}
