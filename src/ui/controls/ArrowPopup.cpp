#include "ui/controls/ArrowPopup.h"

#include "ui/controls/PopupAnchor.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/style/AppRadius.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

ArrowPopup::ArrowPopup(QWidget* anchor, QWidget* content, int inset, const QColor& fill)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_anchor(anchor)
    , m_inset(inset)
    , m_fill(fill)
{
    // Only the rounded body and its arrow are painted.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    content->setParent(this);
    layout->addWidget(content);
    setArrow(true, 0);
}

void ArrowPopup::open(int gap, QWidget* chosen)
{
    adjustSize();
    if (m_anchor) {
        const DrawerPainting::ArrowPlacement placement
            = DrawerPainting::arrowPlacement(m_anchor, size(), gap);
        setArrow(placement.arrowOnTop, placement.tipX);
        move(placement.at);
    }
    show();
    PopupAnchor::takeKeyboard(this, chosen);
}

qreal ArrowPopup::tipX() const
{
    return std::clamp<qreal>(m_tipX, AppRadius::medium + arrow,
        std::max<qreal>(AppRadius::medium + arrow, width() - AppRadius::medium - arrow));
}

void ArrowPopup::setArrow(bool onTop, qreal tipX)
{
    m_arrowOnTop = onTop;
    m_tipX = tipX;
    // The arrow's room on its edge; the content keeps its full inset and the height stays.
    layout()->setContentsMargins(
        m_inset, m_inset + (onTop ? arrow : 0), m_inset, m_inset + (onTop ? 0 : arrow));
    reshape();
    update();
}

void ArrowPopup::reshape()
{
    DesktopCompositing::shapeWhereNotBlended(
        this, DrawerPainting::arrowPopoverPath(rect(), arrow, tipX(), m_arrowOnTop));
}

void ArrowPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawerPainting::arrowPopover(painter, rect(), arrow, tipX(), m_arrowOnTop, m_fill);
}

void ArrowPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reshape();
}

void ArrowPopup::mousePressEvent(QMouseEvent* event)
{
    // A press outside closes the popover; on the anchor it must not reach the anchor again.
    if (m_anchor && !rect().contains(event->position().toPoint())) {
        const QPoint local = m_anchor->mapFromGlobal(event->globalPosition().toPoint());
        if (m_anchor->rect().contains(local))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    QWidget::mousePressEvent(event);
}
