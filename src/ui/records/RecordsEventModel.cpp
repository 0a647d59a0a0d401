#include "ui/records/RecordsEventModel.h"
#include "ui/controls/ShownTextFit.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

// --- model ---

namespace {
// Rows below the divider by identity: an item's id, or the empty state's null id.
std::vector<QUuid> bodyKeys(const std::vector<RecordsListItem>& items, bool showsEmpty)
{
    std::vector<QUuid> keys;
    if (showsEmpty) {
        keys.push_back(QUuid());
        return keys;
    }
    keys.reserve(items.size());
    for (const auto& i : items)
        keys.push_back(i.id);
    return keys;
}
} // namespace

void RecordsEventModel::setContent(
    std::vector<RecordsListItem> items, bool hasCapturedEvents, bool hasSearch, const QString& dividerText,
    const std::optional<QString>& storageProblem)
{
    if (dividerText != m_dividerText) {
        m_dividerText = dividerText;
        Q_EMIT dataChanged(index(0), index(0));
    }
    const bool showsEmpty = items.empty();
    const auto empty = RecordsRowPresentation::emptyState(hasSearch, hasCapturedEvents, storageProblem);
    const auto oldKeys = bodyKeys(m_items, m_showsEmpty);
    const auto newKeys = bodyKeys(items, showsEmpty);
    std::size_t prefix = 0;
    while (prefix < oldKeys.size() && prefix < newKeys.size() && oldKeys[prefix] == newKeys[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < oldKeys.size() - prefix && suffix < newKeys.size() - prefix
        && oldKeys[oldKeys.size() - 1 - suffix] == newKeys[newKeys.size() - 1 - suffix])
        ++suffix;
    const int removeCount = static_cast<int>(oldKeys.size() - prefix - suffix);
    const int insertCount = static_cast<int>(newKeys.size() - prefix - suffix);
    const int first = 1 + static_cast<int>(prefix);

    // Rows kept at both ends report changed contents afterwards.
    std::vector<int> changed;
    auto same = [&](std::size_t oldIndex, std::size_t newIndex) {
        if (showsEmpty)
            return m_empty == empty;
        return m_items[oldIndex] == items[newIndex];
    };
    for (std::size_t i = 0; i < prefix; ++i) {
        if (!same(i, i))
            changed.push_back(1 + static_cast<int>(i));
    }
    for (std::size_t k = 0; k < suffix; ++k) {
        const std::size_t oldIndex = oldKeys.size() - 1 - k;
        const std::size_t newIndex = newKeys.size() - 1 - k;
        if (!same(oldIndex, newIndex))
            changed.push_back(1 + static_cast<int>(newIndex));
    }

    if (removeCount > 0) {
        beginRemoveRows({}, first, first + removeCount - 1);
        if (!m_showsEmpty)
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(prefix),
                m_items.begin() + static_cast<std::ptrdiff_t>(prefix + removeCount));
        m_showsEmpty = false;
        endRemoveRows();
    }
    if (insertCount > 0) {
        beginInsertRows({}, first, first + insertCount - 1);
        m_items = std::move(items);
        m_showsEmpty = showsEmpty;
        m_empty = empty;
        endInsertRows();
    } else {
        m_items = std::move(items);
        m_showsEmpty = showsEmpty;
        m_empty = empty;
    }
    for (int row : changed)
        Q_EMIT dataChanged(index(row), index(row));
}

int RecordsEventModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return 1 + (m_showsEmpty ? 1 : static_cast<int>(m_items.size()));
}

RecordsEventModel::RowKind RecordsEventModel::rowKind(int row) const
{
    if (row == 0)
        return RowKind::divider;
    return m_showsEmpty ? RowKind::empty : RowKind::event;
}

const RecordsListItem* RecordsEventModel::item(int row) const
{
    if (row < 1 || m_showsEmpty || row - 1 >= static_cast<int>(m_items.size()))
        return nullptr;
    return &m_items[static_cast<std::size_t>(row - 1)];
}

QVariant RecordsEventModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const RowKind kind = rowKind(index.row());
    if (role == RowKindRole)
        return static_cast<int>(kind);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (kind) {
    case RowKind::divider:
        return m_dividerText;
    case RowKind::empty:
        return m_empty.title + QStringLiteral("，") + m_empty.subtitle;
    case RowKind::event:
        if (const RecordsListItem* i = item(index.row()))
            return role == Qt::DisplayRole ? i->appName : RecordsRowPresentation::accessibleText(*i);
    }
    return {};
}

// --- delegate ---

namespace {

constexpr int listInset = 28;
constexpr int listBottomPadding = 28;
constexpr int rowPadding = 14;

const RecordsEventModel* modelOf(const QModelIndex& index)
{
    return qobject_cast<const RecordsEventModel*>(index.model());
}

QColor iconColor(RecordsListItem::Kind kind)
{
    return kind == RecordsListItem::Kind::idle ? AppColor::textFaint() : AppColor::textSecondary();
}

} // namespace

QRect RecordsEventDelegate::pillRect(const QRect& rowRect, const RecordsListItem& item)
{
    const QRect inner = rowRect.adjusted(listInset + rowPadding, 0, -(listInset + rowPadding), 0);
    const QFont font = DrawerPainting::font(10, QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(item.recognitionText);
    // At its own width, just before the duration column; the tool type follows its left edge.
    const int width = 8 + textWidth + (RecordsRowPresentation::offersCategoryMenu(item) ? 5 + 8 : 0) + 8;
    const int right = inner.right() + 1 - 82 - 13 - 68 - 13;
    return QRect(right - width, inner.top() + (inner.height() - 24) / 2, width, 24);
}

QRect RecordsEventDelegate::contentRect(const QRect& rowRect, const QModelIndex& index)
{
    // The list's padding below its last row belongs to that row's rectangle.
    const bool last = index.isValid() && index.row() == index.model()->rowCount() - 1;
    return last ? rowRect.adjusted(0, 0, 0, -listBottomPadding) : rowRect;
}

QRect RecordsEventDelegate::eventShape(const QRect& rowRect, const QModelIndex& index)
{
    return contentRect(rowRect, index).adjusted(listInset, 0, -listInset, 0);
}

QSize RecordsEventDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = modelOf(index);
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    int height = 60;
    switch (model->rowKind(index.row())) {
    case RecordsEventModel::RowKind::divider:
        height = 56;
        break;
    case RecordsEventModel::RowKind::empty:
        height = 180;
        break;
    case RecordsEventModel::RowKind::event:
        height = 60;
        break;
    }
    if (index.row() == model->rowCount() - 1)
        height += listBottomPadding;
    return { option.rect.width(), height };
}

void RecordsEventDelegate::paint(
    QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = modelOf(index);
    if (!model)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(option.rect, AppColor::panel());
    const QRect r = contentRect(option.rect, index);
    const QRect inner = r.adjusted(listInset, 0, -listInset, 0);
    switch (model->rowKind(index.row())) {
    case RecordsEventModel::RowKind::divider: {
        const QFont font = DrawerPainting::font(11, QFont::DemiBold);
        p->setFont(font);
        const QString text = model->dividerText().toUpper();
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        const int cx = inner.center().x();
        const int cy = inner.center().y();
        const QRect textRect(cx - textWidth / 2, inner.top(), textWidth, inner.height());
        p->fillRect(QRect(inner.left(), cy, textRect.left() - 14 - inner.left(), 1), AppColor::border());
        p->fillRect(
            QRect(textRect.right() + 14, cy, inner.right() - textRect.right() - 14, 1), AppColor::border());
        p->setPen(AppColor::textMuted());
        p->drawText(textRect, Qt::AlignCenter, text);
        break;
    }
    case RecordsEventModel::RowKind::empty: {
        p->fillRect(QRect(inner.left(), inner.top(), inner.width(), 1), AppColor::border());
        const auto& empty = model->emptyState();
        p->setFont(DrawerPainting::font(14, QFont::Medium));
        p->setPen(AppColor::textSecondary());
        p->drawText(
            QRect(inner.left(), inner.center().y() - 22, inner.width(), 20), Qt::AlignCenter, empty.title);
        p->setFont(DrawerPainting::font(12, QFont::Normal));
        p->setPen(AppColor::textMuted());
        p->drawText(
            QRect(inner.left(), inner.center().y() + 5, inner.width(), 18), Qt::AlignCenter, empty.subtitle);
        break;
    }
    case RecordsEventModel::RowKind::event: {
        const RecordsListItem* item = model->item(index.row());
        if (!item)
            break;
        p->fillRect(QRect(inner.left(), inner.bottom(), inner.width(), 1), AppColor::border());
        const QRect row = inner.adjusted(rowPadding, 0, -rowPadding, 0);
        // Kind icon on a tinted circle.
        const QRect circle(row.left(), row.top() + (row.height() - 30) / 2, 30, 30);
        p->setPen(Qt::NoPen);
        p->setBrush(AppColor::tint3());
        p->drawEllipse(circle);
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        p->drawPixmap(circle.left() + (30 - 14) / 2, circle.top() + (30 - 14) / 2,
            AppIcons::symbol(RecordsRowPresentation::iconName(item->kind), iconColor(item->kind), 14, dpr));
        // Right columns, from the edge inwards: start time, duration, pill, tool type.
        const QRect timeRect(row.right() - 82 + 1, row.top(), 82, row.height());
        p->setFont(DrawerPainting::font(12, QFont::Medium, true));
        p->setPen(AppColor::textSecondary());
        p->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, item->timeText);
        const QRect durationRect(timeRect.left() - 13 - 68, row.top(), 68, row.height());
        p->setFont(DrawerPainting::font(11, QFont::Medium, true));
        p->setPen(AppColor::textMuted());
        p->drawText(durationRect, Qt::AlignRight | Qt::AlignVCenter, item->durationText);
        const QRect pill = pillRect(r, *item);
        DrawerPainting::roundedRect(*p, pill, 5, AppColor::tint3());
        p->setFont(DrawerPainting::font(10, QFont::Medium));
        p->setPen(AppColor::textMuted());
        const bool menu = RecordsRowPresentation::offersCategoryMenu(*item);
        p->drawText(
            pill.adjusted(8, 0, menu ? -21 : -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
            item->recognitionText);
        if (menu)
            p->drawPixmap(pill.right() - 8 - 8 + 1, pill.top() + (24 - 8) / 2,
                AppIcons::symbol(QStringLiteral("chevron.down"), AppColor::textMuted(), 8, dpr));
        const QRect toolRect(
            pill.left() - 13 - 96, row.top(), 96, row.height()); // pill.left() is the slot's edge
        p->setFont(DrawerPainting::font(10, QFont::Medium));
        p->setPen(AppColor::textSecondary());
        p->drawText(toolRect, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(p->font()).elidedText(item->toolTypeText, Qt::ElideRight, toolRect.width()));
        // Text column.
        const int textLeft = circle.right() + 13;
        // The row's 13-point spacing on both sides of the flexible gap of at least 16.
        const int textWidth = std::max(0, toolRect.left() - 13 - 16 - 13 - textLeft);
        const auto detail = RecordsRowPresentation::detailText(*item);
        const QFont nameFont = DrawerPainting::font(13, QFont::Medium);
        p->setFont(nameFont);
        p->setPen(AppColor::textPrimary());
        const QString name = ShownTextFit::elided(QFontMetrics(nameFont), item->appName, Qt::ElideRight, textWidth);
        if (detail) {
            // The two lines as one stack spaced 4, centred in the row.
            const QFont detailFont = DrawerPainting::font(11, QFont::Normal);
            const qreal nameHeight = QFontMetricsF(nameFont).height();
            const qreal detailHeight = QFontMetricsF(detailFont).height();
            const qreal top = row.top() + (row.height() - (nameHeight + 4 + detailHeight)) / 2;
            p->drawText(QRectF(textLeft, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
            p->setFont(detailFont);
            p->setPen(AppColor::textMuted());
            p->drawText(QRectF(textLeft, top + nameHeight + 4, textWidth, detailHeight), Qt::AlignLeft | Qt::AlignVCenter,
                ShownTextFit::elided(QFontMetrics(detailFont), *detail, Qt::ElideMiddle, textWidth));
        } else {
            p->drawText(
                QRect(textLeft, row.top(), textWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        }
        break;
    }
    }
    p->restore();
}

bool RecordsEventDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* records = qobject_cast<const RecordsEventModel*>(model);
    const RecordsListItem* item = records ? records->item(index.row()) : nullptr;
    if (!item || !RecordsRowPresentation::offersCategoryMenu(*item))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QRect row = contentRect(option.rect, index);
    const QRect pill = pillRect(row, *item);
    if (!pill.contains(mouse->position().toPoint()))
        return false;
    Q_EMIT pillClicked(index.row(), menuPoint(qobject_cast<const QAbstractItemView*>(option.widget), row, *item));
    return true;
}

QPoint RecordsEventDelegate::menuPoint(const QAbstractItemView* view, const QRect& rowRect, const RecordsListItem& item)
{
    const QRect pill = pillRect(rowRect, item);
    return view ? view->viewport()->mapToGlobal(pill.bottomLeft() + QPoint(0, 4)) : pill.bottomLeft();
}
