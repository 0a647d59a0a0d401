#pragma once

#include "ui/records/RecordsListProjection.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

class QAbstractItemView;

// The records list as one model: row 0 is the day divider, then one row per item, or one
// empty-state row. New content is merged by identifier (rows inserted, removed, changed),
// so a capture update never resets the list.
class RecordsEventModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { divider, event, empty };
    enum Role { RowKindRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setContent(std::vector<RecordsListItem> items, bool hasCapturedEvents, bool hasSearch,
        const QString& dividerText, const std::optional<QString>& storageProblem = std::nullopt);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    RowKind rowKind(int row) const;
    const RecordsListItem* item(int row) const;
    const QString& dividerText() const { return m_dividerText; }
    const RecordsRowPresentation::EmptyState& emptyState() const { return m_empty; }
    const std::vector<RecordsListItem>& items() const { return m_items; }

private:
    std::vector<RecordsListItem> m_items;
    bool m_showsEmpty = true;
    RecordsRowPresentation::EmptyState m_empty = RecordsRowPresentation::emptyState(false, false);
    QString m_dividerText;
};

// Paints the divider, the event rows and the empty state; a click on an event's
// recognition pill is reported with where the menu should open.
class RecordsEventDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // Where the recognition pill of an event row lies inside the row's content rectangle.
    static QRect pillRect(const QRect& rowRect, const RecordsListItem& item);
    // The part of a row's rectangle that its content takes (the last row also holds the
    // list's bottom padding).
    static QRect contentRect(const QRect& rowRect, const QModelIndex& index);
    // The event row's own shape, which the keyboard's ring goes around.
    static QRect eventShape(const QRect& rowRect, const QModelIndex& index);
    static constexpr qreal eventShapeRadius = 7;
    // Where the category menu of the row at `rowRect` (in `view`'s viewport) opens.
    static QPoint menuPoint(const QAbstractItemView* view, const QRect& rowRect, const RecordsListItem& item);

Q_SIGNALS:
    void pillClicked(int row, QPoint globalBottomLeft);
};
