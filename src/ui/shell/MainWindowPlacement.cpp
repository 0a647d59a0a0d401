#include "ui/shell/MainWindowPlacement.h"

#include <algorithm>

namespace MainWindowPlacement {

Placement place(const QRect& available, const QSize& preferred, const QSize& minimum, const QMargins& frame)
{
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
        std::max(1, available.height() - frame.top() - frame.bottom()));
    Placement placement;
    placement.minimum = minimum.boundedTo(room);
    const QSize size = preferred.expandedTo(placement.minimum).boundedTo(room);
    const int outerWidth = size.width() + frame.left() + frame.right();
    const int outerHeight = size.height() + frame.top() + frame.bottom();
    const int left = available.left() + std::max(0, (available.width() - outerWidth) / 2);
    const int top = available.top() + std::max(0, (available.height() - outerHeight) / 2);
    placement.geometry = QRect(QPoint(left + frame.left(), top + frame.top()), size);
    return placement;
}

} // namespace MainWindowPlacement
