#include "ui/shell/KeyboardKeeper.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace {

constexpr const char* panelProperty = "keyboardPanel";
constexpr const char* itemProperty = "keyboardItem";
constexpr const char* partProperty = "keyboardItemPart";
constexpr const char* changesProperty = "keyboardItemChanges";

bool isNamed(const QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return true;
    if (auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        return true;
    if (auto* line = qobject_cast<const QLineEdit*>(widget); line && !line->placeholderText().isEmpty())
        return true;
    if (auto* text = qobject_cast<const QTextEdit*>(widget); text && !text->placeholderText().isEmpty())
        return true;
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget);
        plain && !plain->placeholderText().isEmpty())
        return true;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return face && !face->text(QAccessible::Name).isEmpty();
}

// Inside something that is on its way out (a composer fading away).
bool isLeaving(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->property("leaving").toBool())
            return true;
    }
    return false;
}

bool isUnder(const QWidget* widget, const QWidget* area)
{
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

// The highest ancestor of `widget` inside `panel` that is hidden or on its way out.
QWidget* closedPartOf(QWidget* widget, const QWidget* panel)
{
    QWidget* closed = nullptr;
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w && w != panel && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden() || w->property("leaving").toBool())
            closed = w;
    }
    return closed;
}

// The child of the nearest common ancestor of `from` and `to` that holds `to`.
QWidget* enteredPart(const QWidget* from, QWidget* to)
{
    QWidget* w = to;
    while (w && w->parentWidget() && !w->parentWidget()->isAncestorOf(from) && !w->isWindow())
        w = w->parentWidget();
    return w;
}

} // namespace

KeyboardKeeper::KeyboardKeeper(QWidget* window, std::function<QWidget*()> fallback)
    : QObject(window)
    , m_window(window)
    , m_fallback(std::move(fallback))
{
    connect(qApp, &QApplication::focusChanged, this, &KeyboardKeeper::focusChanged);
    qApp->installEventFilter(this);
}

bool KeyboardKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType())
        m_lastReason = static_cast<QFocusEvent*>(event)->reason();
    else if (event->type() == QEvent::Show && watched->isWidgetType() && owns(static_cast<QWidget*>(watched)))
        m_shownSinceMove.insert(watched);
    else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && owns(static_cast<QWidget*>(watched))) {
        m_pressed = static_cast<QWidget*>(watched);
        m_pressedKey = {};
        for (const QWidget* w = m_pressed; w && !w->isWindow() && m_pressedKey.isEmpty(); w = w->parentWidget())
            m_pressedKey = keyOf(w);
    } else if (event->type() == QEvent::KeyPress) {
        m_pressedKey = {};
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) && m_givenForLetGo)
        m_givenForLetGo = nullptr;
    return QObject::eventFilter(watched, event);
}

void KeyboardKeeper::markPanel(QWidget* widget)
{
    if (widget)
        widget->setProperty(panelProperty, true);
}

QWidget* KeyboardKeeper::panelOf(const QWidget* widget)
{
    const QWidget* w = widget;
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->property(panelProperty).toBool())
            return const_cast<QWidget*>(w);
    }
    return const_cast<QWidget*>(w);
}

bool KeyboardKeeper::isSensibleHolder(const QWidget* widget)
{
    return widget && !widget->isWindow() && widget->isVisible() && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && isNamed(widget)
        && !isLeaving(widget);
}

std::vector<QWidget*> KeyboardKeeper::stopsOf(QWidget* panel)
{
    std::vector<QWidget*> stops;
    if (!panel)
        return stops;
    QWidget* window = panel->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && panelOf(w) == panel && isSensibleHolder(w))
            stops.push_back(w);
    }
    return stops;
}

bool KeyboardKeeper::owns(const QWidget* widget) const { return widget && widget->window() == m_window; }

void KeyboardKeeper::markItemPart(QWidget* control, const QString& item, const QString& part, Part does)
{
    if (!control)
        return;
    control->setProperty(itemProperty, item);
    control->setProperty(partProperty, part);
    control->setProperty(changesProperty, does == Part::changes);
}

bool KeyboardKeeper::changesAnItem(const QWidget* widget)
{
    return widget && widget->property(changesProperty).toBool();
}

KeyboardKeeper::ItemKey KeyboardKeeper::keyOf(const QWidget* widget)
{
    if (!widget)
        return {};
    return { widget->property(itemProperty).toString(), widget->property(partProperty).toString() };
}

QString KeyboardKeeper::itemOf(const QWidget* widget)
{
    return widget ? widget->property(itemProperty).toString() : QString();
}

QWidget* KeyboardKeeper::partOf(QWidget* area, const QString& item, const QString& part)
{
    if (!area || item.isEmpty())
        return nullptr;
    QWidget* window = area->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (area->isAncestorOf(w) && isSensibleHolder(w) && w->property(itemProperty).toString() == item
            && w->property(partProperty).toString() == part)
            return w;
    }
    return nullptr;
}

QWidget* KeyboardKeeper::refound(const Place& place, const QWidget* excluded, bool samePartOnly)
{
    if (place.key.isEmpty() || !place.panel)
        return nullptr;
    QWidget* w = partOf(place.panel, place.key.item, place.key.part);
    if (w && w != excluded)
        return w;
    if (samePartOnly)
        return nullptr;
    // Else another part of the item that changes nothing (a restored row's menu).
    QWidget* window = place.panel->window();
    for (w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w != excluded && place.panel->isAncestorOf(w) && isSensibleHolder(w) && !changesAnItem(w)
            && w->property(itemProperty).toString() == place.key.item)
            return w;
    }
    return nullptr;
}

KeyboardKeeper::Place KeyboardKeeper::placeOf(QWidget* widget) const
{
    Place place;
    place.key = keyOf(widget);
    place.panel = panelOf(widget);
    if (!place.panel)
        return place;
    QWidget* panel = place.panel;
    int before = 0;
    for (QWidget* w = m_window->nextInFocusChain(); w && w != m_window; w = w->nextInFocusChain()) {
        if (w == widget) {
            place.index = before;
            break;
        }
        if (panel->isAncestorOf(w) && panelOf(w) == panel && isSensibleHolder(w))
            ++before;
    }
    return place;
}

QWidget* KeyboardKeeper::regionOf(const QWidget* widget, const QWidget* panel)
{
    const QWidget* w = widget;
    while (w && w->parentWidget() && w->parentWidget() != panel && !w->isWindow())
        w = w->parentWidget();
    return const_cast<QWidget*>(w);
}

bool KeyboardKeeper::isClosing(const QWidget* area) { return !area || !area->isVisible() || isLeaving(area); }

KeyboardKeeper::LetGo KeyboardKeeper::letGoOf(QWidget* old, QWidget* landing) const
{
    LetGo letGo;
    letGo.alive = old;
    letGo.landing = landing;
    if (m_holder == old) {
        letGo.place = m_holderPlace;
        letGo.region = m_holderRegion;
    } else {
        letGo.place = placeOf(old);
        letGo.region = regionOf(old, letGo.place.panel);
    }
    letGo.isRegionItself = letGo.region == old;
    QWidget* closed = closedPartOf(old, letGo.place.panel);
    for (const Entry& e : m_entries) {
        if (e.area && e.area == letGo.region)
            letGo.regionEntry = e;
        if (e.area && e.area == letGo.place.panel)
            letGo.panelEntry = e;
        if (e.area && closed && e.area == closed)
            letGo.closedEntry = e;
    }
    return letGo;
}

void KeyboardKeeper::remember(QWidget* area, QWidget* opener, const Place& openerPlace)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                        [area](const Entry& e) { return !e.area || e.area == area; }),
        m_entries.end());
    // The oldest ones go: an area entered long ago has been entered again since, or is gone.
    constexpr std::size_t kept = 64;
    if (m_entries.size() >= kept)
        m_entries.erase(m_entries.begin());
    m_entries.push_back({ area, opener, openerPlace });
}

bool KeyboardKeeper::isOpenedFor(QWidget* widget, const QWidget* up) const
{
    for (QWidget* w = widget; w; w = w == up || w->isWindow() ? nullptr : w->parentWidget()) {
        if (m_shownSinceMove.contains(w))
            return true;
    }
    return false;
}

void KeyboardKeeper::focusChanged(QWidget* old, QWidget* now)
{
    const bool ours = m_window->isVisible() && m_window->isActiveWindow();
    // A click on a control is the user's own move, even where the holder hid as it let go.
    const bool clicked = m_lastReason == Qt::MouseFocusReason && now && isSensibleHolder(now);
    if (ours && old && owns(old) && !m_giving && !clicked && (!now || !old->isVisible() || !old->isEnabled())) {
        m_pending.push_back(letGoOf(old, now));
        m_holder = nullptr;
        m_shownSinceMove.clear();
        queue();
        return;
    }
    if (!now || !owns(now))
        return;
    QWidget* panel = panelOf(now);
    QWidget* region = regionOf(now, panel);
    if (!m_giving && old && owns(old) && isSensibleHolder(old)) {
        // The keyboard entered an area from outside it: what had it is that area's opener. A
        // part of the panel shown for this move (an editor over the page) is opened by the
        // panel's control that had the keyboard, or by the holder that hid as it opened it,
        // leaving the keyboard elsewhere meanwhile.
        const auto openedFrom = [&](QWidget* from) -> QWidget* {
            QWidget* part = enteredPart(from, now);
            return panel->isAncestorOf(part) && panel->isAncestorOf(from) && isOpenedFor(now, part) ? part : nullptr;
        };
        QWidget* opener = old;
        Place openerPlace;
        for (const LetGo& g : m_pending) {
            if (g.landing.data() == old && g.alive && !g.alive->isVisible()) {
                opener = g.alive;
                openerPlace = g.place;
            }
        }
        if (opener == old && old == m_givenForLetGo && m_letGoHolder && !m_letGoHolder->isVisible()) {
            opener = m_letGoHolder;
            openerPlace = m_letGoHolderPlace;
        }
        QWidget* part = opener != old ? openedFrom(opener) : nullptr;
        if (!part) {
            opener = old;
            openerPlace = placeOf(old);
            part = openedFrom(old);
        }
        for (QWidget* area : { part, region, panel }) {
            if (area && !isUnder(opener, area))
                remember(area, opener, openerPlace);
        }
    }
    // What showed before the keeper's own move still showed since the keyboard last moved.
    if (!m_giving) {
        m_shownSinceMove.clear();
        m_givenForLetGo = nullptr;
        // A click that moved the keyboard is followed by its holder's own item.
        m_pressedKey = {};
        // A control chosen since the let-goes before it: their landings are no one's now.
        if (isSensibleHolder(now))
            m_pending.clear();
    }
    m_holder = now;
    m_holderPlace = placeOf(now);
    m_holderRegion = region;
    if (m_giving || !now->isVisible() || isSensibleHolder(now))
        return;
    // A page or sheet handed the keyboard to one of its fillers, the window came forward on
    // one, or a click put it there: a control of the filler's panel takes it.
    const bool byCode = m_lastReason == Qt::OtherFocusReason || m_lastReason == Qt::ActiveWindowFocusReason;
    if (byCode || m_lastReason == Qt::MouseFocusReason) {
        m_filler = now;
        m_fillerClicked = !byCode;
        m_fillerOld = old;
        queue();
    }
}

void KeyboardKeeper::queue()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, &KeyboardKeeper::resolve);
}

void KeyboardKeeper::resolve()
{
    m_queued = false;
    // The view that made the holder's item again may do so in a posted refresh: one more
    // turn before its part is taken for gone.
    if (!m_pending.empty() && !m_waitedForItem) {
        const LetGo& first = m_pending.front();
        if (!first.place.key.isEmpty() && !refound(first.place, first.alive.data(), true)) {
            m_waitedForItem = true;
            queue();
            return;
        }
    }
    m_waitedForItem = false;
    std::vector<LetGo> pending = std::exchange(m_pending, {});
    QPointer<QWidget> filler = std::exchange(m_filler, nullptr);
    const QPointer<QWidget> fillerOld = std::exchange(m_fillerOld, nullptr);
    const bool fillerClicked = std::exchange(m_fillerClicked, false);
    if (!m_window->isVisible() || !m_window->isActiveWindow())
        return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && !owns(focused))
        return;
    if (!pending.empty()) {
        // The first holder that let go is the one the user acted on; where Qt put the keyboard
        // after it (and after each landing that went too) is no choice of anyone's.
        const LetGo& letGo = pending.front();
        const bool landed = !focused
            || std::any_of(pending.begin(), pending.end(),
                [focused](const LetGo& g) { return g.landing.data() == focused; });
        if (landed || !isSensibleHolder(focused)) {
            m_letGoHolder = letGo.alive;
            m_letGoHolderPlace = letGo.place;
            const auto resolved = qScopeGuard([this] { m_givenForLetGo = QApplication::focusWidget(); });
            // The item made again: the same part of it, wherever it now stands; where the
            // holder was no item's, the item a click just acted on.
            QWidget* again = refound(letGo.place, letGo.alive.data());
            Qt::FocusReason reason = Qt::OtherFocusReason;
            if (!again && !m_pressedKey.isEmpty()) {
                Place clicked = letGo.place;
                clicked.key = std::exchange(m_pressedKey, {});
                again = refound(clicked, letGo.alive.data());
                reason = Qt::MouseFocusReason;
            }
            if (again) {
                if (again != focused)
                    give(again, reason);
                return;
            }
            const bool keeps = isSensibleHolder(focused) && !changesAnItem(focused) && letGo.place.panel
                && panelOf(focused) == letGo.place.panel && focused != letGo.alive.data()
                && !(!letGo.isRegionItself && isClosing(letGo.region) && isUnder(focused, letGo.region))
                && !letGo.closedEntry.area;
            if (!keeps)
                give(choose(letGo));
            return;
        }
    }
    if (!filler || focused != filler || isSensibleHolder(focused))
        return;
    if (fillerClicked) {
        // After a click: the first control of what was clicked, else of what holds it (the
        // card a drag started on, the editor whose button was pressed). Said to be the
        // mouse's, so no keyboard ring shows.
        if (fillerOld && owns(fillerOld) && (!fillerOld->isVisible() || isLeaving(fillerOld))) {
            give(choose(letGoOf(fillerOld, filler)), Qt::MouseFocusReason);
            return;
        }
        // In the panel of what was clicked, which may lie inside the filler (a drawer's panel
        // inside the drawer's surface).
        QWidget* from = m_pressed && filler->isAncestorOf(m_pressed) ? m_pressed.data() : filler.data();
        QWidget* panel = panelOf(from);
        for (QWidget* up = from; up; up = up == filler ? nullptr : up->parentWidget()) {
            for (QWidget* w = m_window->nextInFocusChain(); w && w != m_window; w = w->nextInFocusChain()) {
                if (up->isAncestorOf(w) && panelOf(w) == panel && isSensibleHolder(w)) {
                    give(w, Qt::MouseFocusReason);
                    return;
                }
            }
        }
    }
    const std::vector<QWidget*> stops = stopsOf(panelOf(focused));
    if (!stops.empty())
        give(stops.front());
}

QWidget* KeyboardKeeper::choose(const LetGo& letGo) const
{
    const QWidget* old = letGo.alive.data();
    const auto sensible = [old](QWidget* w) { return w && w != old && isSensibleHolder(w) ? w : nullptr; };
    // What the area's opener was: itself, else what now stands in its place.
    const auto opener = [&](const Entry& e) -> QWidget* {
        if (!e.area)
            return nullptr;
        if (QWidget* w = sensible(e.opener))
            return w;
        return stopAt(e.openerPlace, old);
    };
    if (!letGo.place.panel || isClosing(letGo.place.panel)) {
        if (QWidget* w = opener(letGo.panelEntry))
            return w;
        return nullptr;
    }
    const bool cleared = old && old->isVisible() && old->isEnabled();
    if (letGo.closedEntry.area && isClosing(letGo.closedEntry.area)) {
        if (QWidget* w = opener(letGo.closedEntry))
            return w;
    }
    if (!letGo.isRegionItself && isClosing(letGo.region)) {
        if (QWidget* w = opener(letGo.regionEntry))
            return w;
    }
    if (cleared) {
        for (QWidget* up = old->parentWidget(); up && up != letGo.place.panel; up = up->parentWidget()) {
            if (QWidget* w = sensible(up))
                return w;
        }
    }
    if (QWidget* w = stopAt(letGo.place, old))
        return w;
    if (QWidget* w = opener(letGo.regionEntry))
        return w;
    return nullptr;
}

QWidget* KeyboardKeeper::stopAt(const Place& place, const QWidget* excluded)
{
    if (QWidget* w = refound(place, excluded))
        return w;
    if (!place.panel || place.index < 0)
        return nullptr;
    std::vector<QWidget*> stops = stopsOf(place.panel);
    stops.erase(std::remove(stops.begin(), stops.end(), excluded), stops.end());
    if (stops.empty())
        return nullptr;
    const int at = std::clamp(place.index, 0, int(stops.size()) - 1);
    // The nearest that changes no item, the one after before the one before.
    if (!changesAnItem(stops[std::size_t(at)]))
        return stops[std::size_t(at)];
    for (int distance = 1; distance < int(stops.size()); ++distance) {
        for (const int i : { at + distance, at - distance }) {
            if (i >= 0 && i < int(stops.size()) && !changesAnItem(stops[std::size_t(i)]))
                return stops[std::size_t(i)];
        }
    }
    return nullptr;
}

void KeyboardKeeper::give(QWidget* target, Qt::FocusReason reason)
{
    if (!target && m_fallback)
        target = m_fallback();
    if (!target)
        return;
    m_giving = true;
    target->setFocus(reason);
    m_giving = false;
}

QWidget* KeyboardKeeper::firstHolderIn(QWidget* area)
{
    if (!area)
        return nullptr;
    QWidget* window = area->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (area->isAncestorOf(w) && isSensibleHolder(w))
            return w;
    }
    return nullptr;
}
