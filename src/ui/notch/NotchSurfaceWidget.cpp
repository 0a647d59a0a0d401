#include "ui/notch/NotchSurfaceWidget.h"

#include "app/agent/CodexCompletionController.h"
#include "app/notch/NativeNotchView.h"
#include "app/store/AppStore.h"
#include "core/notch/NotchGeometry.h"
#include "ui/notch/NotchShapes.h"
#include "ui/style/AppColor.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

using K = NotchSurfaceState::Kind;
using P = NotchPresentationMode;

constexpr double instrumentHeaderHeight = 64;
constexpr double plainHeaderHeight = 44;
constexpr double buttonRowHeight = 30;

QColor accentFor(K kind)
{
    switch (kind) {
    case K::recording:
        return AppColor::notchRecordingAccent();
    case K::focusActive:
    case K::focusStartReceipt:
    case K::focusEnded:
        return AppColor::notchFocusAccent();
    case K::manualBreak:
        return AppColor::success();
    case K::focusAttentionReminder:
    case K::codexCompletion:
    case K::question:
        return AppColor::warning();
    case K::focusPaused:
    case K::trackingPaused:
        break;
    }
    return AppColor::textMuted();
}

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QString buttonStyle(bool primary)
{
    const QColor fill = primary ? AppColor::controlEmphasized() : AppColor::action();
    const QColor hover = primary ? AppColor::controlEmphasizedHover() : AppColor::actionHover();
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " padding: 0 14px; font-size: 12px; font-weight: 500; }"
                          "QPushButton:hover { background: %4; } QPushButton:pressed { background: %5; }")
        .arg(fill.name(QColor::HexArgb), AppColor::textPrimary().name(), AppColor::border().name(QColor::HexArgb),
            hover.name(QColor::HexArgb), AppColor::actionActive().name(QColor::HexArgb));
}

} // namespace

NotchSurfaceWidget::NotchSurfaceWidget(NativeNotchView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    m_controls = new QWidget(this);
    m_controls->setAttribute(Qt::WA_TranslucentBackground);
    connect(&view, &NativeNotchView::changed, this, &NotchSurfaceWidget::refresh);
    refresh();
}

QSizeF NotchSurfaceWidget::surfaceSize() const
{
    if (m_view.presentation() == P::compact)
        return m_view.compactSurfaceSize();
    return QSizeF(m_view.surfaceWidth(), headerHeight() + expandedBodyHeight());
}

QRectF NotchSurfaceWidget::surfaceRect() const
{
    const QSizeF size = surfaceSize();
    return QRectF(std::floor(width() / 2.0 - size.width() / 2), 0, size.width(), size.height());
}

double NotchSurfaceWidget::headerHeight() const
{
    return m_view.usesTimeInstrument() ? instrumentHeaderHeight : plainHeaderHeight;
}

double NotchSurfaceWidget::expandedBodyHeight() const
{
    switch (m_view.surfaceState().kind) {
    case K::focusStartReceipt:
        return 98;
    case K::codexCompletion:
    case K::focusAttentionReminder:
        return 78;
    default:
        return 54;
    }
}

QList<QPushButton*> NotchSurfaceWidget::actionButtons() const
{
    return m_buttons;
}

QPushButton* NotchSurfaceWidget::button(const QString& text) const
{
    for (QPushButton* b : m_buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

void NotchSurfaceWidget::refresh()
{
    const QSizeF size = surfaceSize();
    if (size != m_reported) {
        m_reported = size;
        m_view.reportSurfaceSize(size);
    }
    rebuildControls();
    layoutControls();
    setAccessibleName(m_view.accessibilityText());
    update();
}

QPushButton* NotchSurfaceWidget::addButton(const QString& text, bool primary, std::function<void()> action)
{
    auto* button = new QPushButton(text, m_controls);
    button->setFixedHeight(int(buttonRowHeight));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(buttonStyle(primary));
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        action();
        m_view.suppressHoverAfterAction();
    });
    m_buttons.push_back(button);
    return button;
}

void NotchSurfaceWidget::rebuildControls()
{
    const bool expanded = m_view.presentation() != P::compact;
    const NotchSurfaceState state = m_view.surfaceState();
    const bool paused = m_view.store().isTrackingPaused();
    const int key = expanded ? int(state.kind) * 4 + (paused ? 2 : 0) + 1 : 0;
    if (key == m_builtKey)
        return;
    m_builtKey = key;
    // A control may be rebuilt by its own click: the old ones go once the event returns.
    for (QPushButton* b : m_buttons) {
        b->hide();
        b->deleteLater();
    }
    m_buttons.clear();
    if (m_receiptField) {
        m_receiptField->removeEventFilter(this);
        m_receiptField->hide();
        m_receiptField->deleteLater();
    }
    m_receiptField = nullptr;
    if (!expanded) {
        m_controls->hide();
        return;
    }
    AppStore& store = m_view.store();
    NativeNotchView& view = m_view;
    switch (state.kind) {
    case K::recording:
        addButton(QStringLiteral("开始专注"), true, [&view] { view.performRecordingFocusAction(); });
        addButton(QStringLiteral("休息 5 分钟"), false, [&store] { store.startManualBreak(store.now()); });
        addButton(QStringLiteral("暂停记录"), false, [&store] { store.toggleTrackingFromMenuBar(); });
        break;
    case K::trackingPaused:
        addButton(QStringLiteral("恢复记录"), true, [&store] { store.toggleTrackingFromMenuBar(); });
        break;
    case K::focusActive:
        addButton(QStringLiteral("暂停专注"), true, [&store] { store.pauseFocus(store.now()); });
        addButton(QStringLiteral("结束专注"), false, [&store] { store.endFocusFromNotch(); });
        break;
    case K::focusPaused:
        addButton(QStringLiteral("继续专注"), true, [&store] { store.resumeFocus(store.now()); });
        addButton(QStringLiteral("结束专注"), false, [&store] { store.endFocusFromNotch(); });
        break;
    case K::manualBreak:
        addButton(QStringLiteral("结束休息"), true, [&store] { store.endManualBreak(store.now()); });
        break;
    case K::focusStartReceipt: {
        m_receiptField = new QLineEdit(m_controls);
        m_receiptField->setPlaceholderText(QStringLiteral("这次专注要做什么？"));
        m_receiptField->setText(view.receiptDescription());
        m_receiptField->setFixedHeight(32);
        m_receiptField->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                           " padding: 0 10px; font-size: 13px; selection-background-color: %4; }")
                .arg(AppColor::controlTrack().name(), AppColor::textPrimary().name(),
                    AppColor::controlBorder().name(), AppColor::temporalSignalMuted().name()));
        m_receiptField->installEventFilter(this);
        connect(m_receiptField, &QLineEdit::textEdited, &view, &NativeNotchView::setReceiptDescription);
        addButton(QStringLiteral("好的"), true, [this, &store, &view] {
            store.updateFocusReceiptDescription(view.receiptDescription());
            view.dismissReceipt();
            if (m_keyboardRequest)
                m_keyboardRequest(false);
        });
        break;
    }
    case K::focusEnded:
        addButton(QStringLiteral("好的"), true, [&store] { store.dismissFocusCompletionPrompt(); });
        addButton(QStringLiteral("打开专注"), false, [&view] { view.handleHeaderTap(); });
        break;
    case K::question:
        addButton(QStringLiteral("去补记"), true, [&view] { view.handleHeaderTap(); });
        break;
    case K::focusAttentionReminder:
        addButton(QStringLiteral("回到专注"), true, [&store] {
            store.resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action::thanked);
        });
        addButton(QStringLiteral("忽略此项"), false, [&store] { store.ignoreFocusAttentionReminderItem(); });
        addButton(QStringLiteral("结束专注"), false, [&store] { store.endFocusFromAttentionReminder(); });
        break;
    case K::codexCompletion:
        addButton(QStringLiteral("打开任务"), true, [&view] { view.handleHeaderTap(); });
        addButton(QStringLiteral("稍后"), false, [&view] { view.reminders().dismiss(); });
        break;
    }
    m_controls->show();
    for (QPushButton* b : m_buttons)
        b->show();
    if (m_receiptField)
        m_receiptField->show();
}

void NotchSurfaceWidget::layoutControls()
{
    if (m_view.presentation() == P::compact)
        return;
    const QRectF surface = surfaceRect();
    const double inset = NotchLayoutMetrics::panelContentInset;
    const QRectF body(surface.left() + inset, surface.top() + headerHeight(), surface.width() - 2 * inset,
        expandedBodyHeight() - 20);
    m_controls->setGeometry(body.toAlignedRect());
    int y = 0;
    if (m_receiptField) {
        m_receiptField->setGeometry(0, y, int(body.width()), 32);
        y += 44;
    } else if (m_view.surfaceState().kind == K::codexCompletion
        || m_view.surfaceState().kind == K::focusAttentionReminder) {
        y += 24; // the detail line is painted above the buttons
    }
    int x = 0;
    for (QPushButton* b : m_buttons) {
        const int w = std::max(b->sizeHint().width(), 88);
        b->setGeometry(x, y, w, int(buttonRowHeight));
        x += w + int(NotchExpandedMastheadGeometry::focusActionSpacing);
    }
}

void NotchSurfaceWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

bool NotchSurfaceWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_receiptField) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_view.setDescriptionFocused(true);
            if (m_keyboardRequest)
                m_keyboardRequest(true);
        } else if (event->type() == QEvent::FocusIn) {
            m_view.setDescriptionFocused(true);
        } else if (event->type() == QEvent::FocusOut) {
            m_view.setDescriptionFocused(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NotchSurfaceWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool expanded = m_view.presentation() != P::compact;
    const QRectF full = surfaceRect();
    const QPainterPath outline = NotchShapes::motionMask(
        full, expanded ? m_view.shellProgress() : 0, m_view.compactSurfaceSize());
    p.fillPath(outline, AppColor::notchBackdrop());
    p.save();
    p.setClipPath(outline);
    const NotchSurfaceState state = m_view.surfaceState();
    const QColor accent = accentFor(state.kind);

    const auto drawStatusRow = [&](const QRectF& row, int pixels, double opacity) {
        p.setOpacity(opacity);
        const double dot = std::max(5.0, std::round(pixels * 0.5));
        const double pad = row.height() >= 30 ? 16 : 12;
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QRectF(row.left() + pad, row.center().y() - dot / 2, dot, dot));
        const QFont clockFont = pixelFont(pixels, QFont::DemiBold);
        QFont digits = clockFont;
        const QString clock = m_view.compactClockText();
        const double clockWidth = QFontMetricsF(digits).horizontalAdvance(clock);
        p.setFont(digits);
        p.setPen(AppColor::textSecondary());
        const QRectF clockRect(row.right() - pad - clockWidth, row.top(), clockWidth, row.height());
        p.drawText(clockRect, Qt::AlignVCenter | Qt::AlignRight, clock);
        const QFont textFont = pixelFont(pixels, QFont::Medium);
        p.setFont(textFont);
        p.setPen(AppColor::textPrimary());
        const QRectF textRect(row.left() + pad + dot + 8, row.top(), clockRect.left() - (row.left() + pad + dot + 8) - 10,
            row.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(textFont).elidedText(m_view.compactStatusText(), Qt::ElideRight, textRect.width()));
        p.setOpacity(1);
    };

    if (!expanded) {
        drawStatusRow(full, 11, 1);
    } else {
        const QRectF header(full.left() + NotchLayoutMetrics::panelContentInset - 16, full.top(),
            full.width() - 2 * (NotchLayoutMetrics::panelContentInset - 16), headerHeight());
        drawStatusRow(header, 14, m_view.expandedHeaderOpacity());
        p.setOpacity(m_view.expandedPanelOpacity());
        const double inset = NotchLayoutMetrics::panelContentInset;
        QString detail;
        if (state.kind == K::codexCompletion && m_view.reminders().current())
            detail = m_view.reminders().current()->preview();
        else if (state.kind == K::focusAttentionReminder && m_view.store().pendingFocusAttentionReminder())
            detail = QStringLiteral("%1 占用了屏幕").arg(m_view.store().pendingFocusAttentionReminder()->itemName);
        if (!detail.isEmpty()) {
            const QFont font = pixelFont(12, QFont::Normal);
            p.setFont(font);
            p.setPen(AppColor::textMuted());
            const QRectF line(full.left() + inset, full.top() + headerHeight() - 4, full.width() - 2 * inset, 20);
            p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetricsF(font).elidedText(detail, Qt::ElideRight, line.width()));
        }
        // A hairline between the header and the body.
        p.setOpacity(m_view.expandedPanelOpacity() * 0.9);
        p.setPen(QPen(AppColor::borderSoft(), 1));
        p.drawLine(QPointF(full.left() + inset - 16, full.top() + headerHeight() - 8),
            QPointF(full.right() - inset + 16, full.top() + headerHeight() - 8));
        p.setOpacity(1);
        if (m_view.compactContinuityOpacity() > 0)
            drawStatusRow(NotchPanelGeometry::topCentred(full, m_view.compactSurfaceSize().width(),
                              m_view.compactSurfaceHeight()),
                11, m_view.compactContinuityOpacity());
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(expanded ? AppColor::selectionStrong() : AppColor::borderSoft(), 1));
    p.drawPath(outline);
}
