#include "ui/controls/PopupAnchor.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <tuple>
#include <vector>

namespace PopupAnchor {

namespace {

class PressFilter final : public QObject {
public:
    PressFilter(QWidget* popup, const QWidget* anchor)
        : QObject(popup)
        , m_anchor(anchor)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && m_anchor) {
            auto* popup = static_cast<QWidget*>(watched);
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const bool onAnchor = !popup->rect().contains(popup->mapFromGlobal(global))
                && m_anchor->rect().contains(m_anchor->mapFromGlobal(global));
            // Set on every press: a popup shown again must not keep an earlier press's answer.
            popup->setAttribute(Qt::WA_NoMouseReplay, onAnchor);
        }
        return false;
    }

private:
    QPointer<const QWidget> m_anchor;
};

bool takesKeyboard(const QWidget* w, const QWidget* popup)
{
    return w != popup && popup->isAncestorOf(w) && w->isVisibleTo(popup) && w->isEnabled()
        && (w->focusPolicy() & Qt::TabFocus);
}

std::vector<QAbstractButton*> buttons(QWidget* popup)
{
    std::vector<QAbstractButton*> found;
    for (QAbstractButton* b : popup->findChildren<QAbstractButton*>()) {
        if (takesKeyboard(b, popup))
            found.push_back(b);
    }
    return found;
}

// The control nearest `from` above it (up) or below it, the nearer row first, then the nearer
// column; past the last row, the farthest row the other way (the list goes round).
QAbstractButton* nextByArrow(QWidget* popup, QWidget* from, bool down)
{
    const auto centre = [popup](const QWidget* w) { return w->mapTo(popup, w->rect().center()); };
    const QPoint at = centre(from);
    QAbstractButton* best = nullptr;
    std::tuple<bool, int, int> bestScore;
    for (QAbstractButton* b : buttons(popup)) {
        if (b == from)
            continue;
        const QPoint c = centre(b);
        const int dy = down ? c.y() - at.y() : at.y() - c.y();
        if (std::abs(dy) < 2)
            continue; // the same row
        // Ahead first, nearest row; else round the end to the farthest row behind.
        const std::tuple<bool, int, int> score { dy < 0, dy > 0 ? dy : -std::abs(dy), std::abs(c.x() - at.x()) };
        if (!best || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    return best;
}

class ArrowFilter final : public QObject {
public:
    explicit ArrowFilter(QWidget* popup)
        : QObject(popup)
        , m_popup(popup)
    {
        setObjectName(QStringLiteral("popupArrowKeys"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        QAbstractButton* next = nextByArrow(m_popup, static_cast<QWidget*>(watched), key->key() == Qt::Key_Down);
        if (next)
            next->setFocus(Qt::TabFocusReason);
        return next != nullptr;
    }

private:
    QWidget* m_popup;
};

class MenuStart final : public QObject {
public:
    MenuStart(QMenu* menu, QAction* chosen)
        : QObject(menu)
        , m_chosen(chosen)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* menu = static_cast<QMenu*>(watched);
        QAction* first = nullptr;
        QAction* checked = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                continue;
            if (!first)
                first = action;
            if (!checked && (action->isChecked() || action == m_chosen))
                checked = action;
        }
        if (QAction* start = checked ? checked : first)
            menu->setActiveAction(start);
        return false;
    }

private:
    QPointer<QAction> m_chosen;
};

} // namespace

void startOnChosenEntry(QMenu* menu, QAction* chosen)
{
    if (menu)
        menu->installEventFilter(new MenuStart(menu, chosen));
}

void closingPressStaysOff(QWidget* popup, const QWidget* anchor)
{
    if (popup)
        popup->installEventFilter(new PressFilter(popup, anchor));
}

void takeKeyboard(QWidget* popup, QWidget* chosen)
{
    if (!popup)
        return;
    auto* arrows = popup->findChild<ArrowFilter*>(QStringLiteral("popupArrowKeys"), Qt::FindDirectChildrenOnly);
    if (!arrows)
        arrows = new ArrowFilter(popup);
    for (QAbstractButton* b : buttons(popup))
        b->installEventFilter(arrows); // once: a filter installed again only moves to the front
    QWidget* target = chosen && takesKeyboard(chosen, popup) ? chosen : nullptr;
    for (QWidget* w = popup->nextInFocusChain(); !target && w && w != popup; w = w->nextInFocusChain()) {
        if (takesKeyboard(w, popup))
            target = w;
    }
    if (target)
        target->setFocus(Qt::PopupFocusReason);
}

} // namespace PopupAnchor
