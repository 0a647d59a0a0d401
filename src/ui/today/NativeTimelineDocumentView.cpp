#include "ui/today/NativeTimelineDocumentView.h"
#include "ui/controls/FocusRing.h"
#include "ui/style/AppRadius.h"

#include "core/DefaultTodayData.h"
#include "ui/inspector/TimeBlockInspectorPresentation.h"
#include "ui/style/AppKitColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QAccessible>
#include <QScrollArea>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Geometry = NativeTimelineGeometry;

namespace {

// How far from an edge a press grabs it.
constexpr double resizeGrip = 6;
// A gap narrower than two grips and 12 px to draw in has no grips of its own.
constexpr double minimumGapWithOuterGrips = 2 * resizeGrip + 12;

bool containsHalfOpen(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

template <typename Map, typename Item, typename Layer, typename Pass>
void reconcile(Map& layers, std::vector<Layer*>& order, const std::vector<Item>& items,
    const QDateTime& dayStart, Pass pass)
{
    QSet<QUuid> ids;
    ids.reserve(static_cast<qsizetype>(items.size()));
    for (const Item& item : items)
        ids.insert(item.id);
    std::erase_if(layers, [&](const auto& entry) { return !ids.contains(entry.first); });
    order.clear();
    order.reserve(items.size());
    QSet<QUuid> placed;
    for (const Item& item : items) {
        auto& layer = layers[item.id];
        if (!layer)
            layer = std::make_unique<Layer>();
        pass(*layer, item);
        layer->setSpan(static_cast<double>(dayStart.msecsTo(item.startAt)) / 1000.0,
            static_cast<double>(dayStart.msecsTo(item.endAt)) / 1000.0);
        // With two items of one identifier the layer keeps the first one's place.
        if (!placed.contains(item.id)) {
            placed.insert(item.id);
            order.push_back(layer.get());
        }
    }
}

template <typename Map> auto* findLayer(const Map& layers, const QUuid& id)
{
    const auto found = layers.find(id);
    return found != layers.end() ? found->second.get() : nullptr;
}

// What assistive tools read of the document: a list whose items are the blocks and, while a
// drawn range waits, its two buttons. The items are made on demand from the document's
// elements and live in Qt's registry until the document's interface goes.
class TimelineElementInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TimelineElementInterface(NativeTimelineDocumentView* view, int index)
        : m_view(view)
        , m_index(index)
    {
    }
    bool isValid() const override { return m_view && element(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const auto e = element();
        if (!e)
            return {};
        if (t == QAccessible::Name)
            return e->name;
        if (t == QAccessible::Description)
            return e->description;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const auto e = element();
        if (!e || !m_view)
            return {};
        const QRect local = e->frame.toAlignedRect();
        return QRect(m_view->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        const auto e = element();
        return e && e->kind == NativeTimelineDocumentView::AccessibleElement::Kind::block ? QAccessible::ListItem
                                                                                           : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const auto e = element();
        if (!e || !m_view) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.focused = m_view->hasFocus() && m_view->keyboardAccessibleIndex() == m_index;
        if (e->kind == NativeTimelineDocumentView::AccessibleElement::Kind::block) {
            s.selectable = true;
            s.checkable = true;
            const auto& snapshot = m_view->snapshot();
            s.selected = snapshot && snapshot->selectedBlockID == e->blockID;
            s.checked = snapshot && snapshot->selectedBlockIDs.contains(e->blockID);
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        const auto e = element();
        if (!e)
            return {};
        if (e->kind == NativeTimelineDocumentView::AccessibleElement::Kind::block)
            return { pressAction(), toggleAction() };
        return { pressAction() };
    }
    void doAction(const QString& name) override
    {
        const auto e = element();
        if (!e || !m_view)
            return;
        if (name == toggleAction() && e->kind == NativeTimelineDocumentView::AccessibleElement::Kind::block) {
            m_view->callbacks.toggleBlockSelection(e->blockID);
            return;
        }
        if (name == pressAction())
            m_view->activateAccessibleElement(*e);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::optional<NativeTimelineDocumentView::AccessibleElement> element() const
    {
        if (!m_view)
            return std::nullopt;
        const auto elements = m_view->accessibleElements();
        if (m_index < 0 || m_index >= static_cast<int>(elements.size()))
            return std::nullopt;
        return elements[static_cast<size_t>(m_index)];
    }

    QPointer<NativeTimelineDocumentView> m_view;
    int m_index;
};

class TimelineDocumentInterface final : public QAccessibleWidget {
public:
    explicit TimelineDocumentInterface(NativeTimelineDocumentView* view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }
    ~TimelineDocumentInterface() override
    {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return static_cast<int>(view()->accessibleElements().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto found = m_children.find(index); found != m_children.end())
            return QAccessible::accessibleInterface(*found);
        auto* item = new TimelineElementInterface(view(), index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = view()->mapFromGlobal(QPoint(x, y));
        const auto elements = view()->accessibleElements();
        for (int i = static_cast<int>(elements.size()) - 1; i >= 0; --i) {
            if (elements[static_cast<size_t>(i)].frame.contains(local))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (const auto index = view()->keyboardAccessibleIndex(); index && view()->hasFocus())
            return child(*index);
        return nullptr;
    }

private:
    NativeTimelineDocumentView* view() const { return static_cast<NativeTimelineDocumentView*>(widget()); }
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface* timelineDocumentFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<NativeTimelineDocumentView*>(object))
        return new TimelineDocumentInterface(view);
    return nullptr;
}

} // namespace

NativeTimelineDocumentView::NativeTimelineDocumentView(const Calendar& calendar, QWidget* parent)
    : QWidget(parent)
    , m_calendar(calendar)
    , m_pixelsPerHour(TimelineSelectionZoomPolicy::defaultPixelsPerHour)
{
    // First, before anything announces this widget and caches the generic interface.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(timelineDocumentFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Tab reaches the lane; its blocks are walked with the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("今日时间流"));
}

NativeTimelineDocumentView::~NativeTimelineDocumentView() = default;

QDateTime NativeTimelineDocumentView::momentAt(double y) const
{
    return Geometry::moment(y, m_snapshot->dayStart, m_pixelsPerHour);
}

double NativeTimelineDocumentView::yOf(const QDateTime& moment) const
{
    return Geometry::y(moment, m_snapshot->dayStart, m_pixelsPerHour);
}

ClosedDateRange NativeTimelineDocumentView::selectableManualBlockRange() const
{
    return { m_snapshot->dayStart, std::max(m_snapshot->dayStart, m_snapshot->dayEnd) };
}

bool NativeTimelineDocumentView::overlapsBlock(const QDateTime& start, const QDateTime& end) const
{
    return std::any_of(m_snapshot->blocks.begin(), m_snapshot->blocks.end(),
        [&](const NativeTimelineSnapshot::Block& block) {
            return block.startAt < end && block.endAt > start;
        });
}

void NativeTimelineDocumentView::update(const NativeTimelineSnapshot& snapshot)
{
    const std::optional<NativeTimelineSnapshot> previous = std::move(m_snapshot);
    m_snapshot = snapshot;
    const bool keyboardMoved = followReplacedKeyboardBlock(previous);
    if (m_manualBlockSelection && overlapsBlock(m_manualBlockSelection->lower, m_manualBlockSelection->upper))
        clearManualBlockSelection();
    // A drag on a block that is gone has nothing left to preview.
    if (m_blockResizeDrag && !m_snapshot->block(m_blockResizeDrag->id))
        m_blockResizeDrag.reset();

    // A refresh that keeps the day, the selection and every item's order repaints only the
    // items whose content or frame moved and the now line; any other asks for the whole view.
    const bool tracksDamage = previous && !m_blockResizeDrag && !m_manualBlockSelection && !hasFocus()
        && previous->dayStart == snapshot.dayStart && previous->dayEnd == snapshot.dayEnd
        && previous->selectedBlockID == snapshot.selectedBlockID
        && previous->selectedBlockIDs == snapshot.selectedBlockIDs
        && previous->selectedFocusID == snapshot.selectedFocusID && sameOrder(previous->activities, snapshot.activities)
        && sameOrder(previous->blocks, snapshot.blocks) && sameOrder(previous->focuses, snapshot.focuses)
        && sameOrder(previous->breaks, snapshot.breaks);
    const QSize oldSize = size();
    std::vector<QRectF> oldFrames;
    QRectF oldNow;
    if (tracksDamage) {
        oldFrames = itemFrames();
        oldNow = nowFrame();
    }
    m_defersRepaint = tracksDamage;

    reconcileHours();
    reconcile(m_activityLayers, m_activityOrder, snapshot.activities, snapshot.dayStart,
        [](NativeActivityLayer& layer, const NativeTimelineSnapshot::Activity& item) { layer.update(item); });
    reconcile(m_blockLayers, m_blockOrder, snapshot.blocks, snapshot.dayStart,
        [](NativeBlockLayer& layer, const NativeTimelineSnapshot::Block& item) { layer.update(item); });
    reconcile(m_breakLayers, m_breakOrder, snapshot.breaks, snapshot.dayStart,
        [](NativeBreakLayer& layer, const NativeTimelineSnapshot::Break& item) {
            layer.item = item;
            layer.helpText = item.helpText;
        });
    reconcile(m_focusLayers, m_focusOrder, snapshot.focuses, snapshot.dayStart,
        [](NativeFocusLayer& layer, const NativeTimelineSnapshot::Focus& item) {
            layer.item = item;
            layer.source = item.source;
            layer.helpText = item.helpText;
        });
    applyGeometry(m_pixelsPerHour);
    m_defersRepaint = false;
    if (tracksDamage)
        repaintChanged(*previous, oldSize, oldFrames, oldNow);
    if (keyboardMoved)
        announceKeyboardFocus();
}

template <typename Item>
bool NativeTimelineDocumentView::sameOrder(const std::vector<Item>& a, const std::vector<Item>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const Item& x, const Item& y) { return x.id == y.id; });
}

std::vector<QRectF> NativeTimelineDocumentView::itemFrames() const
{
    std::vector<QRectF> frames;
    frames.reserve(m_activityOrder.size() + m_blockOrder.size() + m_breakOrder.size() + m_focusOrder.size());
    for (const auto* layer : m_activityOrder)
        frames.push_back(layer->frame());
    for (const auto* layer : m_blockOrder)
        frames.push_back(layer->frame());
    for (const auto* layer : m_breakOrder)
        frames.push_back(layer->frame());
    for (const auto* layer : m_focusOrder)
        frames.push_back(layer->frame());
    return frames;
}

QRectF NativeTimelineDocumentView::nowFrame() const
{
    return m_nowLine.adjusted(0, -4, 0, 4).united(m_nowDot);
}

void NativeTimelineDocumentView::repaintChanged(const NativeTimelineSnapshot& previous, QSize oldSize,
    const std::vector<QRectF>& oldFrames, const QRectF& oldNow)
{
    const std::vector<QRectF> frames = itemFrames();
    if (size() != oldSize || frames.size() != oldFrames.size()) {
        QWidget::update();
        return;
    }
    // Wide enough for what a layer draws past its frame (rings, shadows, antialiased edges).
    auto around = [](const QRectF& r) { return r.adjusted(-12, -12, 12, 12).toAlignedRect(); };
    QRegion damage;
    size_t i = 0;
    auto compare = [&](const auto& before, const auto& after) {
        for (size_t k = 0; k < after.size(); ++k, ++i) {
            if (before[k] == after[k] && oldFrames[i] == frames[i])
                continue;
            damage += around(oldFrames[i]);
            damage += around(frames[i]);
        }
    };
    compare(previous.activities, m_snapshot->activities);
    compare(previous.blocks, m_snapshot->blocks);
    compare(previous.breaks, m_snapshot->breaks);
    compare(previous.focuses, m_snapshot->focuses);
    const QRectF now = nowFrame();
    if (now != oldNow) {
        damage += around(oldNow);
        damage += around(now);
    }
    if (!damage.isEmpty())
        QWidget::update(damage);
}

bool NativeTimelineDocumentView::followReplacedKeyboardBlock(const std::optional<NativeTimelineSnapshot>& previous)
{
    if (!m_keyboardBlockID || m_snapshot->block(*m_keyboardBlockID))
        return false;
    // A redraft gives a block a new identifier when its first event or start moves: the
    // keyboard stays on the block that now covers most of the old one's time, so Return
    // still opens what the ring shows.
    const NativeTimelineSnapshot::Block* gone = previous ? previous->block(*m_keyboardBlockID) : nullptr;
    m_keyboardBlockID.reset();
    if (!gone)
        return false;
    qint64 best = 0;
    for (const auto* block : blocksInTimeOrder()) {
        const qint64 overlap = std::max(block->startAt, gone->startAt).msecsTo(std::min(block->endAt, gone->endAt));
        if (overlap > best) {
            best = overlap;
            m_keyboardBlockID = block->id;
        }
    }
    return m_keyboardBlockID.has_value();
}

void NativeTimelineDocumentView::reconcileHours()
{
    const double seconds
        = std::max(static_cast<double>(m_snapshot->dayStart.msecsTo(m_snapshot->dayEnd)) / 1000.0, 1.0);
    const auto lines = static_cast<size_t>(std::ceil(seconds / 3600.0)) + 1;
    m_hourLines.resize(lines);
    while (m_hourLabels.size() < lines) {
        m_hourLabels.push_back(
            NativeLayerFactory::textLayer(NativeLayerFactory::font(AppUIFontSize::micro, QFont::Normal, true),
                AppKitColor::textFaint(), Qt::AlignRight));
    }
    m_hourLabels.resize(lines);
    for (size_t i = 0; i < lines; ++i) {
        const QDateTime at = m_snapshot->dayStart.addSecs(static_cast<qint64>(i) * 3600);
        m_hourLabels[i].setText(
            QStringLiteral("%1").arg(m_calendar.fields(at).hour, 2, 10, QLatin1Char('0')));
    }
}

void NativeTimelineDocumentView::applyGeometry(double pixelsPerHour)
{
    if (!m_snapshot)
        return;
    m_pixelsPerHour = pixelsPerHour;
    m_applyingGeometry = true;
    const double p = pixelsPerHour;
    const double W = m_viewportWidth;
    const double H = m_snapshot->documentHeight(p);
    const QSize size(static_cast<int>(std::ceil(W)), static_cast<int>(std::ceil(H)) + m_endRoom);
    if (std::abs(width() - W) > 0.5 || height() != size.height())
        resize(size);

    m_blockX = Geometry::blockLaneX;
    m_focusX = Geometry::focusLaneX(W);
    m_blockWidth = Geometry::blockLaneWidth(W);

    for (size_t i = 0; i < m_hourLines.size(); ++i) {
        const double y = Geometry::topContentInset + static_cast<double>(i) * p;
        m_hourLines[i] = QRectF(Geometry::timeWidth, y, W - Geometry::timeWidth, 1);
        m_hourLabels[i].setFrame(QRectF(4, y - 7, 34, 14));
    }
    const double nowY = yOf(m_snapshot->now);
    m_nowLine = QRectF(Geometry::timeWidth, nowY, W - Geometry::timeWidth, 1);
    m_nowDot = QRectF(m_blockX - 3.5, nowY - 3.5, 7, 7);

    if (m_isManualBlockLaneHovered)
        m_laneHover.apply(QRectF(m_blockX, 0, std::max(m_blockWidth, 1.0), H));
    else
        m_laneHover.setHidden(true);
    applyManualBlockSelectionGeometry(m_blockX, m_blockWidth);
    applyManualBlockActionGeometry(m_blockX, m_blockWidth);

    const double inset = Geometry::topContentInset;
    for (NativeActivityLayer* layer : m_activityOrder) {
        layer->apply(QRectF(Geometry::timeWidth + AppSpacing::x2, layer->spanY(p, inset),
                         Geometry::activityWidth - AppSpacing::x4, layer->spanHeight(p)),
            p);
    }
    const bool showsSelectionControls
        = m_snapshot->selectedBlockID || !m_snapshot->selectedBlockIDs.isEmpty();
    for (NativeBlockLayer* layer : m_blockOrder) {
        const auto& item = *layer->item();
        std::optional<TimeBlockTimeRange> preview;
        if (m_blockResizeDrag && m_blockResizeDrag->id == item.id)
            preview = m_blockResizeDrag->range;
        const double y = preview ? yOf(preview->lower) : layer->spanY(p, inset);
        const double h = preview ? Geometry::height(preview->lower, preview->upper, p) : layer->spanHeight(p);
        layer->apply(QRectF(m_blockX + AppSpacing::x3, y, std::max(m_blockWidth - AppSpacing::x6, 1.0), h),
            m_snapshot->selectedBlockID == item.id, m_snapshot->selectedBlockIDs.contains(item.id),
            showsSelectionControls);
        layer->applyBoundaryPreview(preview ? std::optional(preview->lower) : std::nullopt,
            preview ? std::optional(preview->upper) : std::nullopt, m_calendar);
    }
    for (NativeBreakLayer* layer : m_breakOrder)
        layer->apply(QRectF(m_focusX + 22, layer->spanY(p, inset), 28, layer->spanHeight(p)));
    for (NativeFocusLayer* layer : m_focusOrder) {
        layer->apply(QRectF(m_focusX + 22, layer->spanY(p, inset), 28, layer->spanHeight(p)),
            m_snapshot->selectedFocusID == layer->item.id);
    }
    m_applyingGeometry = false;
    if (!m_defersRepaint)
        QWidget::update();
}

void NativeTimelineDocumentView::applyManualBlockSelectionGeometry(double blockX, double blockWidth)
{
    if (!m_manualBlockSelection) {
        m_selectionLayer.setHidden(true);
        return;
    }
    const double y0 = yOf(m_manualBlockSelection->lower);
    const double y1 = yOf(m_manualBlockSelection->upper);
    m_selectionLayer.apply(QRectF(blockX + 12, y0, std::max(blockWidth - 28, 1.0), std::max(y1 - y0, 1.0)),
        DefaultTodayData::timeString(m_manualBlockSelection->lower, m_calendar) + QStringLiteral(" - ")
            + DefaultTodayData::timeString(m_manualBlockSelection->upper, m_calendar));
}

void NativeTimelineDocumentView::applyManualBlockActionGeometry(double blockX, double blockWidth)
{
    if (!m_isAwaitingManualBlockConfirmation || !m_manualBlockSelection) {
        m_actionLayer.setHidden(true);
        return;
    }
    const QSizeF size = NativeManualBlockActionLayer::preferredSize;
    const double x = blockX + std::max((blockWidth - size.width()) / 2, 8.0);
    const QRectF visible
        = (visibleDocumentRect ? visibleDocumentRect() : QRectF(rect())).adjusted(0, 8, 0, -8);
    double y = yOf(m_manualBlockSelection->upper) + 8;
    if (y + size.height() > visible.bottom())
        y = std::max(visible.top(), yOf(m_manualBlockSelection->lower) - size.height() - 8);
    m_actionLayer.apply(QRectF(x, y, size.width(), size.height()));
}

int NativeTimelineDocumentView::visibleTimelineLayerCount(const QRectF& rect) const
{
    int count = 0;
    for (const QRectF& line : m_hourLines)
        count += line.intersects(rect) ? 1 : 0;
    for (const auto* layer : m_activityOrder)
        count += (layer->opacity() > 0 && layer->frame().intersects(rect)) ? 1 : 0;
    for (const auto* layer : m_blockOrder)
        count += layer->frame().intersects(rect) ? 1 : 0;
    for (const auto* layer : m_breakOrder)
        count += layer->frame().intersects(rect) ? 1 : 0;
    for (const auto* layer : m_focusOrder)
        count += layer->frame().intersects(rect) ? 1 : 0;
    return count;
}

void NativeTimelineDocumentView::clearManualBlockSelection()
{
    m_manualBlockDragStart.reset();
    m_manualBlockSelection.reset();
    m_isAwaitingManualBlockConfirmation = false;
    m_selectionLayer.setHidden(true);
    m_actionLayer.setHidden(true);
    QWidget::update();
}

std::vector<const NativeBlockLayer*> NativeTimelineDocumentView::blocksTopDown() const
{
    std::vector<const NativeBlockLayer*> layers(m_blockOrder.rbegin(), m_blockOrder.rend());
    std::stable_sort(layers.begin(), layers.end(),
        [](const NativeBlockLayer* a, const NativeBlockLayer* b) { return a->zPosition() > b->zPosition(); });
    return layers;
}

std::optional<NativeTimelineHit> NativeTimelineDocumentView::hitTestTimeline(const QPointF& point) const
{
    for (const NativeBlockLayer* layer : blocksTopDown()) {
        if (!containsHalfOpen(layer->frame(), point) || !layer->item())
            continue;
        const QUuid id = layer->item()->id;
        if (layer->selectionBoxOpacity() > 0
            && containsHalfOpen(layer->selectionToggleFrame(), point - layer->frame().topLeft()))
            return NativeTimelineHit::blockSelection(id);
        if (const auto option = layer->idleChoice(point))
            return NativeTimelineHit::idleChoice(id, *option);
        return NativeTimelineHit::block(id);
    }
    for (auto it = m_focusOrder.rbegin(); it != m_focusOrder.rend(); ++it) {
        const NativeFocusLayer* layer = *it;
        if (containsHalfOpen(layer->frame().adjusted(-6, 0, 6, 0), point)) {
            return NativeTimelineHit::focus(layer->item.id);
        }
    }
    for (auto it = m_activityOrder.rbegin(); it != m_activityOrder.rend(); ++it) {
        const NativeActivityLayer* layer = *it;
        if (layer->opacity() >= 0.99 && containsHalfOpen(layer->frame(), point) && layer->item())
            return NativeTimelineHit::activity(layer->item()->id);
    }
    return std::nullopt;
}

std::optional<std::pair<NativeTimelineSnapshot::Block, TimeBlockResizeEdge>>
NativeTimelineDocumentView::blockResizeHit(const QPointF& point) const
{
    if (!m_snapshot)
        return std::nullopt;
    for (const auto& block : m_snapshot->blocks) {
        if (block.state == TimeBlockState::recording)
            continue;
        const NativeBlockLayer* layer = findLayer(m_blockLayers, block.id);
        if (!layer)
            continue;
        const QRectF frame = layer->frame();
        if (!containsHalfOpen(frame.adjusted(0, -resizeGrip, 0, resizeGrip), point))
            continue;
        // Outside the block the grip reaches into a gap only where the gap leaves room to
        // draw: in a narrow gap between two blocks a press starts a draft.
        if (point.y() < frame.top() && gapAbove(block.id, frame.top()) < minimumGapWithOuterGrips)
            continue;
        if (point.y() >= frame.bottom() && gapBelow(block.id, frame.bottom()) < minimumGapWithOuterGrips)
            continue;
        const double toTop = std::abs(point.y() - frame.top());
        const double toBottom = std::abs(point.y() - frame.bottom());
        if (std::min(toTop, toBottom) <= resizeGrip)
            return std::pair { block,
                toTop <= toBottom ? TimeBlockResizeEdge::start : TimeBlockResizeEdge::end };
    }
    return std::nullopt;
}

double NativeTimelineDocumentView::gapAbove(const QUuid& id, double top) const
{
    double gap = std::numeric_limits<double>::infinity();
    for (const auto& other : m_snapshot->blocks) {
        const NativeBlockLayer* layer = other.id == id ? nullptr : findLayer(m_blockLayers, other.id);
        if (layer && layer->frame().bottom() <= top)
            gap = std::min(gap, top - layer->frame().bottom());
    }
    return gap;
}

double NativeTimelineDocumentView::gapBelow(const QUuid& id, double bottom) const
{
    double gap = std::numeric_limits<double>::infinity();
    for (const auto& other : m_snapshot->blocks) {
        const NativeBlockLayer* layer = other.id == id ? nullptr : findLayer(m_blockLayers, other.id);
        if (layer && layer->frame().top() >= bottom)
            gap = std::min(gap, layer->frame().top() - bottom);
    }
    return gap;
}

bool NativeTimelineDocumentView::isInBlockLanePointerArea(const QPointF& point) const
{
    const double width = Geometry::blockLanePointerWidth(m_viewportWidth);
    return point.x() >= Geometry::blockLaneX && point.x() < Geometry::blockLaneX + width && point.y() >= 0
        && point.y() < height() - m_endRoom;
}

bool NativeTimelineDocumentView::canStartManualBlockSelection(const QPointF& point) const
{
    return m_snapshot && isInBlockLanePointerArea(point)
        && selectableManualBlockRange().contains(momentAt(point.y()));
}

bool NativeTimelineDocumentView::canHoverManualBlockSelection(const QPointF& point) const
{
    if (!canStartManualBlockSelection(point) || hitTestTimeline(point))
        return false;
    const QDateTime at = momentAt(point.y());
    return std::none_of(m_snapshot->blocks.begin(), m_snapshot->blocks.end(),
        [&](const NativeTimelineSnapshot::Block& block) { return block.startAt <= at && at < block.endAt; });
}

void NativeTimelineDocumentView::updateManualBlockSelection(const QDateTime& from, double documentY)
{
    if (!m_snapshot)
        return;
    const auto range = ManualTimeBlockCreationPolicy::selectedRange(
        from, momentAt(documentY), selectableManualBlockRange());
    if (!range || overlapsBlock(range->lower, range->upper)) {
        m_manualBlockSelection.reset();
        m_selectionLayer.setHidden(true);
        QWidget::update();
        return;
    }
    m_manualBlockSelection = range;
    applyGeometry(m_pixelsPerHour);
}

bool NativeTimelineDocumentView::activateBlockResizeIfNeeded(double documentY)
{
    if (!m_blockResizeDrag)
        return false;
    if (m_blockResizeDrag->isActivated)
        return true;
    if (std::abs(documentY - m_blockResizeDrag->mouseDownY) < minimumBlockResizeDragDistance)
        return false;
    m_blockResizeDrag->isActivated = true;
    return true;
}

void NativeTimelineDocumentView::updateBlockResize(double documentY)
{
    if (!m_snapshot || !m_blockResizeDrag)
        return;
    std::vector<TimeBlockTimeRange> occupied;
    for (const auto& block : m_snapshot->blocks) {
        if (block.id != m_blockResizeDrag->id && block.endAt > block.startAt)
            occupied.push_back({ block.startAt, block.endAt });
    }
    const auto range = TimeBlockBoundaryResizePolicy::adjustedRange(m_blockResizeDrag->originalStartAt,
        m_blockResizeDrag->originalEndAt, m_blockResizeDrag->edge, momentAt(documentY), occupied,
        { m_snapshot->dayStart, m_snapshot->dayEnd });
    if (!range)
        return;
    m_blockResizeDrag->range = *range;
    applyGeometry(m_pixelsPerHour);
}

void NativeTimelineDocumentView::clearBlockResizePreview()
{
    if (!m_blockResizeDrag)
        return;
    m_blockResizeDrag.reset();
    applyGeometry(m_pixelsPerHour);
}

void NativeTimelineDocumentView::performManualBlockAction(NativeManualBlockAction action)
{
    if (action == NativeManualBlockAction::cancel) {
        clearManualBlockSelection();
        return;
    }
    if (!m_manualBlockSelection)
        return;
    const TimeBlockTimeRange range = *m_manualBlockSelection;
    clearManualBlockSelection();
    callbacks.createManualBlock(range.lower, range.upper);
}

void NativeTimelineDocumentView::setLaneHovered(bool hovered)
{
    if (hovered == m_isManualBlockLaneHovered)
        return;
    m_isManualBlockLaneHovered = hovered;
    if (!hovered)
        m_laneHover.setHidden(true);
    applyGeometry(m_pixelsPerHour);
    QWidget::update();
}

void NativeTimelineDocumentView::updateManualBlockLaneHover(const QPointF& point)
{
    setLaneHovered(m_snapshot && isInBlockLanePointerArea(point));
}

void NativeTimelineDocumentView::updateCursorAndToolTip(const QPointF& point)
{
    const auto action = m_actionLayer.action(point);
    if (action)
        setCursor(Qt::PointingHandCursor);
    else if (blockResizeHit(point))
        setCursor(Qt::SizeVerCursor);
    else if (canHoverManualBlockSelection(point))
        setCursor(Qt::CrossCursor);
    else
        setCursor(Qt::ArrowCursor);

    QString tip;
    for (const NativeBreakLayer* layer : m_breakOrder) {
        if (containsHalfOpen(layer->frame(), point)) {
            tip = layer->helpText;
            break;
        }
    }
    if (tip.isEmpty()) {
        for (auto it = m_focusOrder.rbegin(); it != m_focusOrder.rend(); ++it) {
            if (containsHalfOpen((*it)->frame(), point)) {
                tip = (*it)->helpText;
                break;
            }
        }
    }
    if (tip != toolTip())
        setToolTip(tip);
}

void NativeTimelineDocumentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    setLaneHovered(false);
    if (m_isAwaitingManualBlockConfirmation) {
        if (const auto action = m_actionLayer.action(point))
            performManualBlockAction(*action);
        else
            clearManualBlockSelection();
        return;
    }
    const bool command = event->modifiers() & Qt::ControlModifier;
    if (!command) {
        if (const auto grip = blockResizeHit(point)) {
            setFocus(Qt::MouseFocusReason);
            const auto& [block, edge] = *grip;
            m_blockResizeDrag = BlockResizeDrag { block.id, edge, block.startAt, block.endAt, point.y(),
                false, { block.startAt, block.endAt } };
            return;
        }
    }
    const auto hit = hitTestTimeline(point);
    if (!hit) {
        if (canStartManualBlockSelection(point)) {
            setFocus(Qt::MouseFocusReason);
            clearManualBlockSelection();
            m_manualBlockDragStart = momentAt(point.y());
        } else {
            QWidget::mousePressEvent(event);
        }
        return;
    }
    if (hit->kind == NativeTimelineHit::Kind::blockSelection
        || (hit->kind == NativeTimelineHit::Kind::block && command)) {
        callbacks.toggleBlockSelection(hit->id);
        return;
    }
    if (hitHandler)
        hitHandler(*hit, point);
}

void NativeTimelineDocumentView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (event->buttons() & Qt::LeftButton) {
        if (m_blockResizeDrag) {
            if (activateBlockResizeIfNeeded(point.y()))
                updateBlockResize(point.y());
        } else if (m_manualBlockDragStart) {
            updateManualBlockSelection(*m_manualBlockDragStart, point.y());
        } else {
            QWidget::mouseMoveEvent(event);
        }
        return;
    }
    updateManualBlockLaneHover(point);
    updateCursorAndToolTip(point);
}

void NativeTimelineDocumentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF point = event->position();
    if (m_blockResizeDrag) {
        if (activateBlockResizeIfNeeded(point.y())) {
            updateBlockResize(point.y());
            const BlockResizeDrag drag = *m_blockResizeDrag;
            clearBlockResizePreview();
            if (drag.range.lower == drag.originalStartAt && drag.range.upper == drag.originalEndAt)
                callbacks.selectBlock(drag.id);
            else
                callbacks.resizeBlock(drag.id, drag.range.lower, drag.range.upper);
        } else {
            const QUuid id = m_blockResizeDrag->id;
            clearBlockResizePreview();
            callbacks.selectBlock(id);
        }
        return;
    }
    if (m_manualBlockDragStart) {
        updateManualBlockSelection(*m_manualBlockDragStart, point.y());
        m_manualBlockDragStart.reset();
        if (m_manualBlockSelection) {
            m_isAwaitingManualBlockConfirmation = true;
            m_keyboardAction = NativeManualBlockAction::create;
            applyGeometry(m_pixelsPerHour);
            announceKeyboardFocus();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void NativeTimelineDocumentView::leaveEvent(QEvent* event)
{
    setLaneHovered(false);
    setCursor(Qt::ArrowCursor);
    setToolTip(QString());
    QWidget::leaveEvent(event);
}

void NativeTimelineDocumentView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (m_isAwaitingManualBlockConfirmation) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            performManualBlockAction(m_keyboardAction);
            return;
        }
        if (arrow) {
            // The drawn range's two buttons: 创建时间块 and 取消.
            m_keyboardAction = m_keyboardAction == NativeManualBlockAction::create ? NativeManualBlockAction::cancel
                                                                                    : NativeManualBlockAction::create;
            QWidget::update();
            announceKeyboardFocus();
            return;
        }
    }
    if (key == Qt::Key_Escape) {
        clearBlockResizePreview();
        clearManualBlockSelection();
        return;
    }
    if (arrow && m_snapshot) {
        moveKeyboardBlock(key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1);
        return;
    }
    if (m_keyboardBlockID && m_snapshot && m_snapshot->block(*m_keyboardBlockID)) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            callbacks.selectBlock(*m_keyboardBlockID);
            return;
        }
        if (key == Qt::Key_Space) {
            callbacks.toggleBlockSelection(*m_keyboardBlockID);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

std::vector<const NativeTimelineSnapshot::Block*> NativeTimelineDocumentView::blocksInTimeOrder() const
{
    std::vector<const NativeTimelineSnapshot::Block*> blocks;
    if (!m_snapshot)
        return blocks;
    for (const auto& block : m_snapshot->blocks)
        blocks.push_back(&block);
    std::stable_sort(blocks.begin(), blocks.end(),
        [](const auto* a, const auto* b) { return a->startAt < b->startAt; });
    return blocks;
}

void NativeTimelineDocumentView::moveKeyboardBlock(int step)
{
    const auto blocks = blocksInTimeOrder();
    if (blocks.empty())
        return;
    // From the block the keyboard is on, else from the selected one, else from either end.
    std::optional<QUuid> from = m_keyboardBlockID;
    if (!from || !m_snapshot->block(*from))
        from = m_snapshot->selectedBlockID;
    std::ptrdiff_t index = -1;
    for (size_t i = 0; from && i < blocks.size(); ++i) {
        if (blocks[i]->id == *from)
            index = static_cast<std::ptrdiff_t>(i);
    }
    const auto last = static_cast<std::ptrdiff_t>(blocks.size()) - 1;
    if (index < 0)
        index = step > 0 ? 0 : last;
    else if (from == m_keyboardBlockID)
        index = std::clamp<std::ptrdiff_t>(index + step, 0, last);
    m_keyboardBlockID = blocks[static_cast<size_t>(index)]->id;
    QWidget::update();
    revealKeyboardBlock();
    announceKeyboardFocus();
}

void NativeTimelineDocumentView::takeKeyboardAt(const QUuid& blockID)
{
    if (!m_snapshot || !m_snapshot->block(blockID))
        return;
    m_keyboardBlockID = blockID;
    setFocus(Qt::OtherFocusReason);
    QWidget::update();
    revealKeyboardBlock();
    announceKeyboardFocus();
}

void NativeTimelineDocumentView::revealKeyboardBlock()
{
    // The lane follows the block the keyboard is on: one scrolled out of view comes in.
    const NativeBlockLayer* layer = m_keyboardBlockID ? findLayer(m_blockLayers, *m_keyboardBlockID) : nullptr;
    if (!layer)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !(area->widget() == this || area->widget()->isAncestorOf(this)))
            continue;
        const QRectF frame = layer->frame();
        const QPoint centre = mapTo(area->widget(), frame.center().toPoint());
        const int room = area->viewport()->height() / 2;
        area->ensureVisible(centre.x(), centre.y(), int(frame.width() / 2), std::min(int(frame.height() / 2) + 24, room));
        return;
    }
}

void NativeTimelineDocumentView::announceKeyboardFocus()
{
    if (!QAccessible::isActive() || !hasFocus())
        return;
    const auto index = keyboardAccessibleIndex();
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(this);
    if (!index || !document)
        return;
    if (QAccessibleInterface* child = document->child(*index)) {
        QAccessibleEvent focus(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

std::vector<NativeTimelineDocumentView::AccessibleElement> NativeTimelineDocumentView::accessibleElements() const
{
    std::vector<AccessibleElement> elements;
    for (const auto* block : blocksInTimeOrder()) {
        AccessibleElement e;
        e.blockID = block->id;
        e.name = block->primaryText.value_or(QString());
        if (e.name.isEmpty())
            e.name = TimeBlockStatePresentation::stateTag(block->state);
        QStringList parts { block->timeRangeText, block->durationText, TimeBlockStatePresentation::stateTag(block->state) };
        if (block->metaText && !block->metaText->isEmpty())
            parts << *block->metaText;
        parts.removeAll(QString());
        // An away block's status line is its state word: said once.
        parts.removeDuplicates();
        e.description = parts.join(QStringLiteral(" · "));
        if (const NativeBlockLayer* layer = findLayer(m_blockLayers, block->id))
            e.frame = layer->frame();
        elements.push_back(std::move(e));
    }
    if (m_isAwaitingManualBlockConfirmation && !m_actionLayer.isHidden()) {
        const QRectF frame = m_actionLayer.frame();
        const QRectF create = NativeManualBlockActionLayer::createArea.translated(frame.topLeft());
        const QRectF cancel = NativeManualBlockActionLayer::cancelArea.translated(frame.topLeft());
        QString range;
        if (m_manualBlockSelection)
            range = DefaultTodayData::timeString(m_manualBlockSelection->lower, m_calendar) + QStringLiteral(" – ")
                + DefaultTodayData::timeString(m_manualBlockSelection->upper, m_calendar);
        elements.push_back({ AccessibleElement::Kind::createButton, {}, QStringLiteral("创建时间块"), range, create });
        elements.push_back({ AccessibleElement::Kind::cancelButton, {}, QStringLiteral("取消"), range, cancel });
    }
    return elements;
}

std::optional<int> NativeTimelineDocumentView::keyboardAccessibleIndex() const
{
    const auto elements = accessibleElements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const AccessibleElement& e = elements[i];
        if (m_isAwaitingManualBlockConfirmation) {
            if ((e.kind == AccessibleElement::Kind::createButton && m_keyboardAction == NativeManualBlockAction::create)
                || (e.kind == AccessibleElement::Kind::cancelButton && m_keyboardAction == NativeManualBlockAction::cancel))
                return static_cast<int>(i);
        } else if (e.kind == AccessibleElement::Kind::block && m_keyboardBlockID == e.blockID) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

void NativeTimelineDocumentView::activateAccessibleElement(const AccessibleElement& element)
{
    switch (element.kind) {
    case AccessibleElement::Kind::block:
        m_keyboardBlockID = element.blockID;
        callbacks.selectBlock(element.blockID);
        return;
    case AccessibleElement::Kind::createButton:
        performManualBlockAction(NativeManualBlockAction::create);
        return;
    case AccessibleElement::Kind::cancelButton:
        performManualBlockAction(NativeManualBlockAction::cancel);
        return;
    }
}

void NativeTimelineDocumentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_applyingGeometry)
        return;
    if (std::abs(width() - m_viewportWidth) > 0.5) {
        m_viewportWidth = std::max(width(), 1);
        applyGeometry(m_pixelsPerHour);
    }
}

bool NativeTimelineDocumentView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (zoomHandler)
            zoomHandler(gesture, gesture->position());
        event->accept();
        return true;
    }
    // The lane's ring follows the visible part as the area scrolls.
    if (event->type() == QEvent::Move && hasFocus() && !m_keyboardBlockID)
        QWidget::update();
    return QWidget::event(event);
}

void NativeTimelineDocumentView::paintEvent(QPaintEvent* event)
{
    m_actionLayer.setRingedAction(m_isAwaitingManualBlockConfirmation && FocusRing::shows(this)
            ? std::optional(m_keyboardAction)
            : std::nullopt);
    QPainter painter(this);
    paintDocument(painter, event->rect());
}

void NativeTimelineDocumentView::paintDocument(QPainter& painter, const QRectF& rect) const
{
    // In bands: Qt hands a large solid fill to its thread pool, and waking those threads
    // costs more than the fill on a busy machine.
    for (double top = rect.top(); top < rect.bottom(); top += 32)
        painter.fillRect(QRectF(rect.left(), top, rect.width(), std::min(32.0, rect.bottom() - top)),
            AppKitColor::workbench());
    if (!m_snapshot)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const QRectF& line : m_hourLines) {
        if (line.intersects(rect))
            painter.fillRect(line, AppKitColor::borderSoft());
    }
    for (const NativeTextLayer& label : m_hourLabels) {
        if (label.frame().intersects(rect))
            label.paint(painter, {});
    }
    auto paintLayer = [&](const NativeTimelineLayer& layer) {
        if (!layer.isHidden() && layer.frame().height() > 0 && layer.frame().intersects(rect))
            layer.paint(painter);
    };
    for (const auto* layer : m_activityOrder)
        paintLayer(*layer);
    paintLayer(m_laneHover);
    paintLayer(m_selectionLayer);
    for (const auto* layer : m_breakOrder)
        paintLayer(*layer);
    for (const auto* layer : m_blockOrder) {
        if (!layer->isSelected())
            paintLayer(*layer);
    }
    for (const auto* layer : m_focusOrder)
        paintLayer(*layer);
    for (const auto* layer : m_blockOrder) {
        if (layer->isSelected())
            paintLayer(*layer);
    }
    if (m_nowLine.adjusted(0, -4, 0, 4).intersects(rect)) {
        painter.fillRect(m_nowLine, AppKitColor::temporalSignal());
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppKitColor::temporalSignal());
        painter.drawEllipse(m_nowDot);
    }
    paintLayer(m_actionLayer);
    // The block the keyboard is on; before the arrows chose one, the lane's visible part.
    if (FocusRing::shows(this) && !m_isAwaitingManualBlockConfirmation) {
        const NativeBlockLayer* layer = m_keyboardBlockID ? findLayer(m_blockLayers, *m_keyboardBlockID) : nullptr;
        if (layer && layer->frame().intersects(rect))
            FocusRing::stroke(painter, layer->frame(), AppRadius::small);
        else if (!layer)
            {
                constexpr qreal in = FocusRing::outset;
                FocusRing::stroke(painter, QRectF(visibleRegion().boundingRect()).adjusted(in, in, -in, -in), AppRadius::small - in);
            }
    }
}

const NativeBlockLayer* NativeTimelineDocumentView::blockLayer(const QUuid& id) const
{
    return findLayer(m_blockLayers, id);
}

const NativeActivityLayer* NativeTimelineDocumentView::activityLayer(const QUuid& id) const
{
    return findLayer(m_activityLayers, id);
}

const NativeFocusLayer* NativeTimelineDocumentView::focusLayer(const QUuid& id) const
{
    return findLayer(m_focusLayers, id);
}

const NativeBreakLayer* NativeTimelineDocumentView::breakLayer(const QUuid& id) const
{
    return findLayer(m_breakLayers, id);
}
