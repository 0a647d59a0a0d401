#include "ui/shell/BubbleClearance.h"

#include "ui/controls/FocusRingOverlay.h"
#include "ui/controls/TabScrollFollower.h"
#include "ui/style/AppSpacing.h"

#include <QScrollArea>
#include <QVariant>

namespace BubbleClearance {

namespace {

// The content's own bottom margin, kept while room is added below it.
const char* const ownBottomProperty = "bubbleClearanceOwnBottom";

void give(QWidget* content, int extra)
{
    QVariant own = content->property(ownBottomProperty);
    if (!own.isValid()) {
        if (extra == 0)
            return;
        own = content->contentsMargins().bottom();
        content->setProperty(ownBottomProperty, own);
    }
    QMargins margins = content->contentsMargins();
    const int bottom = own.toInt() + extra;
    if (margins.bottom() == bottom)
        return;
    margins.setBottom(bottom);
    content->setContentsMargins(margins);
}

bool insideAnotherArea(const QWidget* area, const QWidget* page)
{
    for (const QWidget* w = area->parentWidget(); w && w != page; w = w->parentWidget()) {
        if (qobject_cast<const QScrollArea*>(w))
            return true;
    }
    return false;
}

} // namespace

int room(const QRect& viewport, const QRect& bubble)
{
    if (bubble.isEmpty() || viewport.isEmpty() || !viewport.intersects(bubble))
        return 0;
    return viewport.bottom() - bubble.top() + 1 + AppSpacing::x2;
}

void apply(QWidget* page, QWidget* frame, const QRect& bubble)
{
    if (!page || !frame)
        return;
    apply(page->findChildren<QScrollArea*>(), page, frame, bubble);
}

void apply(const QList<QScrollArea*>& areas, QWidget* page, QWidget* frame, const QRect& bubble)
{
    if (!page || !frame)
        return;
    for (QScrollArea* area : areas) {
        QWidget* content = area->widget();
        auto* ownSized = dynamic_cast<OwnSizedArea*>(area);
        if (!content || !(ownSized || area->widgetResizable()) || insideAnotherArea(area, page))
            continue;
        int extra = 0;
        if (area->isVisible()) {
            const QWidget* viewport = area->viewport();
            extra = room(QRect(viewport->mapTo(frame, QPoint(0, 0)), viewport->size()), bubble);
        }
        if (ownSized)
            ownSized->setEndRoom(extra);
        else
            give(content, extra);
        TabScrollFollower::setCoveredFoot(area, extra);
        // What the bubble covers is reached from the keyboard too: the area takes the keyboard
        // (arrows, Page Up and Page Down scroll it), with a ring while it has it.
        if (extra > 0 && !(area->focusPolicy() & Qt::TabFocus) && !ownSized) {
            area->setFocusPolicy(Qt::StrongFocus);
            if (area->accessibleName().isEmpty())
                area->setAccessibleName(QStringLiteral("滚动内容"));
            FocusRingOverlay::attachInside(area, 6);
        }
    }
}

} // namespace BubbleClearance
