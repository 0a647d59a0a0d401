#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <vector>

// The one rule of where the keyboard goes in a window when its holder lets go of it without the
// user moving it: the holder hidden, disabled or destroyed under the keyboard, or the code
// clearing its focus. It stays in the panel the holder was in (a marked area of the window: the
// sidebar, a page, a drawer, a sheet): back to the opener of what closed (a composer, an editor,
// a sheet), else the holder's nearest named ancestor that takes focus (a card), else the control
// that now stands where the holder stood in the panel's tab order (the row after a removed row).
// Never the control that let go, never one of another panel, never an unnamed widget; a page or
// sheet that takes the keyboard on one of its unnamed fillers, or the window coming forward on
// one, hands it to its first control, and a click that put it on a filler hands it to the
// first control of what was clicked. A part of a panel shown as the keyboard moved into it (an editor over a page) gives
// it back to the control that opened it. A control the user clicks keeps it.
//
// A control marked as a part of a list's item (markItemPart) is followed: when its item is made
// again (a completed todo's card moving down its list), the keyboard goes to the same part of
// it, whatever Qt put in its place (else to a part of it that changes nothing); where the item
// is gone, to the nearest control that changes nothing. Another item's part that completes, reopens, removes, ends or sends never takes it
// from a let-go.
class KeyboardKeeper : public QObject {
    Q_OBJECT
public:
    // What pressing an item's part does to it.
    enum class Part { keeps, changes };
    // Watches `window`; `fallback` is where the keyboard goes when the holder's panel has no
    // control left (the front page).
    KeyboardKeeper(QWidget* window, std::function<QWidget*()> fallback);

    // Marks `widget` as a panel of its window.
    static void markPanel(QWidget* widget);
    // The nearest panel holding `widget`, else its window.
    static QWidget* panelOf(const QWidget* widget);
    // A control the keyboard may rest on: shown, enabled, a Tab stop, named, not fading out.
    static bool isSensibleHolder(const QWidget* widget);
    // The sensible holders of `panel` in tab order, leaving out those of panels inside it.
    static std::vector<QWidget*> stopsOf(QWidget* panel);
    // The first sensible holder inside `area`, panels inside it included.
    static QWidget* firstHolderIn(QWidget* area);
    // Marks `control` as the part `part` (a name the item's other parts don't share: "check",
    // "edit", "remove") of the list item `item` (its identifier).
    static void markItemPart(QWidget* control, const QString& item, const QString& part, Part does);
    // The shown, sensible part `part` of item `item` in `area`, if any.
    static QWidget* partOf(QWidget* area, const QString& item, const QString& part);
    // Whether pressing `widget` completes, reopens, removes, ends or sends an item.
    static bool changesAnItem(const QWidget* widget);
    // The item `widget` is a part of, if marked.
    static QString itemOf(const QWidget* widget);

private:
    // An item's part, as marked.
    struct ItemKey {
        QString item;
        QString part;
        bool isEmpty() const { return item.isEmpty(); }
    };
    struct Place {
        QPointer<QWidget> panel;
        int index = -1;
        // The item part that stood there.
        ItemKey key;
    };
    // The keyboard entered `area` (a panel, or the panel's child holding the holder) from
    // `opener`, which stood at `openerPlace`.
    struct Entry {
        QPointer<QWidget> area;
        QPointer<QWidget> opener;
        Place openerPlace;
    };
    struct LetGo {
        // The holder, while it lives (it may be letting go in its destructor).
        QPointer<QWidget> alive;
        // Where Qt put the keyboard then (nothing after a clear).
        QPointer<QWidget> landing;
        QPointer<QWidget> region;
        bool isRegionItself = false;
        Place place;
        Entry regionEntry;
        Entry panelEntry;
        // The part inside the panel that closed around the holder (an editor over the page).
        Entry closedEntry;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    LetGo letGoOf(QWidget* old, QWidget* landing) const;
    void remember(QWidget* area, QWidget* opener, const Place& openerPlace);
    bool isOpenedFor(QWidget* widget, const QWidget* up) const;
    bool owns(const QWidget* widget) const;
    Place placeOf(QWidget* widget) const;
    static QWidget* regionOf(const QWidget* widget, const QWidget* panel);
    static bool isClosing(const QWidget* region);
    void queue();
    void resolve();
    QWidget* choose(const LetGo& letGo) const;
    // What stands in `place`'s item part now (else another of the item's parts that changes
    // nothing), else the control at its index that changes no item, nearest first.
    static QWidget* stopAt(const Place& place, const QWidget* excluded);
    static ItemKey keyOf(const QWidget* widget);
    static QWidget* refound(const Place& place, const QWidget* excluded, bool samePartOnly = false);
    void give(QWidget* target, Qt::FocusReason reason = Qt::OtherFocusReason);

    QWidget* m_window;
    std::function<QWidget*()> m_fallback;
    // The holder as it got the keyboard.
    const QWidget* m_holder = nullptr;
    Place m_holderPlace;
    QPointer<QWidget> m_holderRegion;
    std::vector<Entry> m_entries;
    std::vector<LetGo> m_pending;
    QPointer<QWidget> m_filler;
    // The holder that gave the keyboard to the filler.
    QPointer<QWidget> m_fillerOld;
    // Widgets of the window shown since the keyboard last moved, compared, never followed.
    QSet<const QObject*> m_shownSinceMove;
    // The filler took the keyboard from a click; the widget the click was on.
    bool m_fillerClicked = false;
    QPointer<QWidget> m_pressed;
    // The list item part the last click was on, until a key is pressed.
    ItemKey m_pressedKey;
    Qt::FocusReason m_lastReason = Qt::OtherFocusReason;
    bool m_queued = false;
    bool m_giving = false;
    // A let-go of an item part waits one more turn for the view that makes its item again.
    bool m_waitedForItem = false;
    // The control the last let-go's keyboard went to, until the user's next key or click, and
    // the holder that let go: a control hiding as it opens its editor, whose field takes the
    // keyboard a moment later, is that editor's opener.
    QPointer<QWidget> m_givenForLetGo;
    QPointer<QWidget> m_letGoHolder;
    Place m_letGoHolderPlace;
};
