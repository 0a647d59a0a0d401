#include "ui/shell/WindowSheetHost.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/drawer/DrawerPainting.h"

#include "ui/controls/LayoutTabOrder.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

WindowSheetHost* WindowSheetHost::present(QWidget* anchor, QWidget* sheet)
{
    return present(anchor, sheet, Options {});
}

WindowSheetHost* WindowSheetHost::present(QWidget* anchor, QWidget* sheet, Options options)
{
    if (!anchor || !sheet)
        return nullptr;
    auto* host = new WindowSheetHost(options.coversAnchorOnly ? anchor : anchor->window(), sheet, options);
    host->show();
    host->raise();
    host->relayout();
    return host;
}

WindowSheetHost::WindowSheetHost(QWidget* window, QWidget* sheet, Options options)
    : QWidget(window)
    , m_sheet(sheet)
    , m_previousFocus(QApplication::focusWidget())
    , m_options(options)
{
    setObjectName(QStringLiteral("windowSheetHost"));
    KeyboardKeeper::markPanel(this);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Read before the move into this window, which takes the focus from inside the sheet.
    QPointer<QWidget> own = sheet->focusWidget();
    // A sheet given as a dialog or window becomes a plain child drawn inside this window.
    sheet->setParent(this, Qt::Widget);
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet->installEventFilter(this);
    window->installEventFilter(this);
    setGeometry(window->rect());
    sheet->show();
    // Focus moves into the sheet: its own focus widget, else its first focusable child.
    QWidget* target = own && sheet->isAncestorOf(own) ? own.data() : sheet->focusWidget();
    if (!target) {
        target = sheet;
        for (QWidget* child : sheet->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus && child->isVisibleTo(sheet) && child->isEnabled()) {
                target = child;
                break;
            }
        }
    }
    if (target->focusPolicy() == Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    else
        target->setFocus(Qt::OtherFocusReason);
}

WindowSheetHost* WindowSheetHost::hostFor(const QWidget* sheet)
{
    for (const QWidget* w = sheet; w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<WindowSheetHost*>(const_cast<QWidget*>(w)))
            return host;
    }
    return nullptr;
}

void WindowSheetHost::dismiss(QWidget* sheet)
{
    if (WindowSheetHost* host = hostFor(sheet))
        host->dismiss();
}

void WindowSheetHost::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    Q_EMIT closed();
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

QRect WindowSheetHost::placement(const QSize& size, const QRect& area, int margin)
{
    const int width = std::clamp(size.width(), 0, std::max(0, area.width() - 2 * margin));
    const int height = std::clamp(size.height(), 0, std::max(0, area.height() - 2 * margin));
    return QRect(
        area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height);
}

QRect WindowSheetHost::sheetGeometry() const { return m_sheet ? m_sheet->geometry() : QRect(); }

void WindowSheetHost::relayout()
{
    if (!parentWidget() || !m_sheet)
        return;
    setGeometry(parentWidget()->rect());
    QSize size
        = m_sheet->minimumSize() == m_sheet->maximumSize() ? m_sheet->minimumSize() : m_sheet->sizeHint();
    size = size.expandedTo(m_sheet->minimumSizeHint().boundedTo(size.expandedTo(QSize(1, 1))));
    // A sheet of fixed width whose text wraps is as tall as that text needs at that width, in
    // the fonts it has here (its size hint guesses another width).
    if (m_sheet->minimumHeight() != m_sheet->maximumHeight() && m_sheet->minimumWidth() == m_sheet->maximumWidth()
        && m_sheet->hasHeightForWidth())
        size.setHeight(std::max(size.height(), m_sheet->heightForWidth(m_sheet->minimumWidth())));
    m_sheet->setGeometry(placement(size, rect(), m_options.margin));
    update();
}

bool WindowSheetHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayout();
    if (watched == m_sheet) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            relayout();
            break;
        case QEvent::Close:
            // close() on the sheet, as a dialog would be closed, dismisses it.
            dismiss();
            return true;
        case QEvent::Hide:
            // Hidden by itself (a dialog's accept or reject), not because the window hid.
            if (!m_closing && m_sheet->isHidden())
                dismiss();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowSheetHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor scrim = AppColor::canvas();
    scrim.setAlphaF(0.72f);
    painter.fillRect(rect(), scrim);
    if (m_sheet && m_options.sheetShadow)
        BlurredShadow::paintRounded(painter, QRectF(m_sheet->geometry()), m_options.sheetCornerRadius, *m_options.sheetShadow);
    if (!m_options.drawsCard || !m_sheet)
        return;
    const QRectF card = QRectF(m_sheet->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft shadow under the card, as a window's sheet casts one.
    BlurredShadow::paintRounded(painter, card, AppRadius::cornerRadius(AppRadius::large, card),
        BlurredShadow::Look { QColor(0, 0, 0, 77), 6, QPointF(0, 2) });
    // The card covers the sheet's frame; its outline lies on the frame's edge.
    DrawerPainting::roundedRect(painter, QRectF(m_sheet->geometry()), AppRadius::large, AppColor::raisedSurface(),
        AppColor::controlBorder());
}

void WindowSheetHost::mousePressEvent(QMouseEvent* event)
{
    // Clicks on the scrim never reach the window below.
    event->accept();
    if (m_options.dismissOnScrimClick && event->button() == Qt::LeftButton && m_sheet
        && !m_sheet->geometry().contains(event->position().toPoint()))
        dismiss();
}

void WindowSheetHost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_options.dismissOnEscape) {
        dismiss();
        return;
    }
    event->accept();
}

bool WindowSheetHost::focusNextPrevChild(bool next)
{
    // Tab cycles through the sheet's controls only.
    if (m_sheet)
        LayoutTabOrder::cycleWithin(m_sheet, next);
    return true;
}
