#include "ui/today/NativeBlockLayer.h"

#include "core/DefaultTodayData.h"
#include "ui/style/AppKitColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppUIFontSize.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

int perceivedCharacters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

NativeTextLayer chipLayer()
{
    return NativeLayerFactory::textLayer(
        NativeLayerFactory::font(10, QFont::Medium), AppKitColor::textSecondary(), Qt::AlignHCenter);
}

} // namespace

NativeBlockLayer::NativeBlockLayer()
    : m_primary(NativeLayerFactory::textLayer(NativeLayerFactory::font(AppUIFontSize::body, QFont::Medium),
        AppKitColor::textPrimary(), Qt::AlignLeft))
    , m_time(
          NativeLayerFactory::textLayer(NativeLayerFactory::font(AppUIFontSize::micro, QFont::Normal, true),
              AppKitColor::textMuted(), Qt::AlignRight))
    , m_label(NativeLayerFactory::textLayer(
          NativeLayerFactory::font(10, QFont::Medium), AppKitColor::textSecondary(), Qt::AlignLeft))
    , m_detail(NativeLayerFactory::textLayer(
          NativeLayerFactory::font(10, QFont::Normal), AppKitColor::textFaint(), Qt::AlignLeft))
    , m_railColor(AppKitColor::projectNeutral())
{
    m_zPosition = 10;
}

void NativeBlockLayer::update(const NativeTimelineSnapshot::Block& item)
{
    m_item = item;
    m_primary.setText(item.primaryText.value_or(QString()));
    m_label.setText(item.metaText.value_or(QString()));
    m_detail.setText(item.detailText.value_or(QString()));
    m_time.setText(item.timeRangeText + QStringLiteral("  ") + item.durationText);
    m_railColor = AppKitColor::projectColor(item.colorToken);
    m_secondaryRailColor.reset();
    if (item.secondaryColorToken)
        m_secondaryRailColor = AppKitColor::projectColor(*item.secondaryColorToken);
    m_dashedRail = item.usesDashedRail;
    m_hatchOpacity
        = (item.state == TimeBlockState::recording || item.state == TimeBlockState::needsConfirmation) ? 0.35
                                                                                                       : 0;
    const size_t optionCount = item.confirmationOptions.size();
    while (m_optionLayers.size() < optionCount)
        m_optionLayers.push_back(chipLayer());
    m_optionLayers.resize(optionCount);
    m_chipWidths.resize(optionCount);
    for (size_t i = 0; i < optionCount; ++i) {
        m_optionLayers[i].setText(item.confirmationOptions[i]);
        m_chipWidths[i] = std::max(12.0 * perceivedCharacters(item.confirmationOptions[i]) + 14, 34.0);
    }
    m_showsPreview = false;
}

void NativeBlockLayer::apply(
    const QRectF& frame, bool isSelected, bool isBatchSelected, bool showsSelectionControls)
{
    m_frame = frame;
    m_isSelected = isSelected;
    const double W = frame.width();
    const double H = frame.height();

    m_railFraction = 1;
    if (m_item && m_item->secondaryColorToken)
        m_railFraction = std::clamp(m_item->primaryProjectFraction, 0.01, 0.99);
    m_zPosition = isSelected ? 80 : 10;

    const double inset = showsSelectionControls ? 34 : 12;
    if (showsSelectionControls && H >= 10) {
        const double side = std::min(H - 4, 16.0);
        // Never past the block's last row: at 5 from the top a box of H - 4 would overrun it.
        const double top
            = H >= 16 ? std::min(5.0, std::max(H - side - 1, 1.0)) : std::max((H - side) / 2, 1.0);
        m_selectionToggleFrame = QRectF(10, top, side, side);
        const double checkInset = std::max(0.2 * side, 2.0);
        m_checkmarkFrame = m_selectionToggleFrame.adjusted(checkInset, checkInset, -checkInset, -checkInset);
        m_selectionBoxFill = isBatchSelected ? AppKitColor::textPrimary() : AppKitColor::controlTrack();
        m_selectionBoxStroke = isBatchSelected ? AppKitColor::textPrimary() : AppKitColor::textMuted();
        m_selectionBoxOpacity = 1;
        m_checkmarkOpacity = isBatchSelected ? 1 : 0;
    } else {
        m_selectionToggleFrame = QRectF();
        m_checkmarkFrame = QRectF();
        m_selectionBoxOpacity = 0;
        m_checkmarkOpacity = 0;
    }

    const double a = std::max((H - 14) / 38, 0.0);
    const double y1 = a < 1 ? 1 + 7 * a : 8;
    const double b = std::max((H - 26) / 26, 0.0);
    const double y2 = b < 1 ? 5 + 3 * b : 8;
    // The title's frame ends 4 before the time's 152, whatever the time's text. A lane too
    // narrow for both (narrower than the window lets it be) keeps the time clear of the
    // title and the toggle and inside the block, cut with an ellipsis.
    m_primary.setFrame(QRectF(inset, y1, std::max(W - inset - 168, 1.0), 16));
    const double timeLeft = std::max(W - 164, inset + 1 + 4);
    m_time.setFrame(QRectF(timeLeft, y2, std::clamp(W - 12 - timeLeft, 0.0, 152.0), 16));
    m_label.setFrame(QRectF(inset, 29, std::max(W - inset - 12, 1.0), 14));
    m_detail.setFrame(QRectF(inset, 47, std::max(W - inset - 12, 1.0), 14));
    // A short block's lines keep their glyphs whole inside it, clear of its last row (where
    // the now line and the next block's edge are drawn): cut glyphs read as two titles.
    for (NativeTextLayer* text : { &m_primary, &m_time, &m_label, &m_detail })
        text->setFitHeight(H - 1);
    m_primary.setOpacity(clamp01((H - 8) / 6));
    m_time.setOpacity(clamp01((H - 20) / 8));
    m_label.setOpacity(clamp01((H - 42) / 10));
    m_detail.setOpacity(clamp01((H - 54) / 12));

    m_hatchPath = QPainterPath();
    if (m_hatchOpacity > 0) {
        for (double x = -H; x < W; x += 8) {
            m_hatchPath.moveTo(x, H);
            m_hatchPath.lineTo(x + H, 0);
        }
    }

    m_optionRects.clear();
    const bool chipsShown = H >= chipMinimumHeight;
    double x = 12;
    for (size_t i = 0; i < m_optionLayers.size(); ++i) {
        NativeTextLayer& chip = m_optionLayers[i];
        const QString text = m_item ? chip.text() : QString();
        const double width = m_chipWidths[i];
        const QRectF rect(x, chipTop, width, chipHeight);
        chip.setFrame(rect);
        // A chip past the block's edge is cut by it, as the texts are.
        chip.setOpacity(chipsShown ? 1 : 0);
        if (chipsShown)
            m_optionRects.emplace_back(text, rect);
        x += width + 5;
    }
}

void NativeBlockLayer::applyBoundaryPreview(
    const std::optional<QDateTime>& startAt, const std::optional<QDateTime>& endAt, const Calendar& calendar)
{
    if (startAt && endAt) {
        m_showsPreview = true;
        m_time.setText(DefaultTodayData::timeString(*startAt, calendar) + QStringLiteral(" - ")
            + DefaultTodayData::timeString(*endAt, calendar) + QStringLiteral("  ")
            + DefaultTodayData::durationString(*startAt, *endAt));
    } else if (m_item && m_showsPreview) {
        m_showsPreview = false;
        m_time.setText(m_item->timeRangeText + QStringLiteral("  ") + m_item->durationText);
    }
}

std::optional<QString> NativeBlockLayer::idleChoice(const QPointF& point) const
{
    const QPointF local = point - m_frame.topLeft();
    for (const auto& [text, rect] : m_optionRects) {
        if (rect.contains(local))
            return text;
    }
    return std::nullopt;
}

void NativeBlockLayer::paint(QPainter& painter) const
{
    const double W = m_frame.width();
    const double H = m_frame.height();
    if (W <= 0 || H <= 0)
        return;
    painter.save();
    painter.translate(m_frame.topLeft());
    const QRectF bounds(0, 0, W, H);
    const double radius = AppRadius::cornerRadius(AppRadius::small, bounds);
    // A rectangle clip and a rounded fill instead of a rounded clip path: the same look,
    // at a fraction of the cost in every zoom frame.
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppKitColor::raisedSurface());
    if (H > 2 * radius + 2) {
        // A tall rounded shape is filled scanline by scanline, which Qt spreads over its
        // thread pool; the straight middle as a plain rectangle and only the two rounded
        // ends as shapes keep a zoom frame on one thread.
        painter.fillRect(QRectF(0, radius, W, H - 2 * radius), AppKitColor::raisedSurface());
        painter.save();
        painter.setClipRect(QRectF(0, 0, W, radius), Qt::IntersectClip);
        painter.drawRoundedRect(QRectF(0, 0, W, 2 * radius + 1), radius, radius);
        painter.restore();
        painter.save();
        painter.setClipRect(QRectF(0, H - radius, W, radius), Qt::IntersectClip);
        painter.drawRoundedRect(QRectF(0, H - 2 * radius - 1, W, 2 * radius + 1), radius, radius);
        painter.restore();
    } else {
        painter.drawRoundedRect(bounds, radius, radius);
    }

    auto drawRail = [&](const QColor& color, double from, double to) {
        if (to <= from)
            return;
        QPen pen(color, 2, Qt::SolidLine, Qt::FlatCap);
        if (m_dashedRail)
            pen.setDashPattern({ 2.5, 2.0 }); // 5 on, 4 off at a width of 2
        painter.setPen(pen);
        painter.drawLine(QPointF(1, from), QPointF(1, to));
    };
    // The rail stays inside the rounded corners: at x = 1 the corner leaves r - sqrt(r² - (r - 1)²).
    const double cornerInset
        = H >= 2 * radius ? radius - std::sqrt(radius * radius - (radius - 1) * (radius - 1)) : 0;
    const double split = m_railFraction * H;
    drawRail(m_railColor, cornerInset, std::min(split, H - cornerInset));
    if (m_secondaryRailColor)
        drawRail(*m_secondaryRailColor, std::max(split, cornerInset), H - cornerInset);

    // The hatch lies over the rails.
    if (m_hatchOpacity > 0 && !m_hatchPath.isEmpty()) {
        painter.setOpacity(m_hatchOpacity);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppKitColor::textFaint(), 0.5));
        painter.drawPath(m_hatchPath);
        painter.setOpacity(1);
    }

    const QPointF origin(0, 0);
    m_primary.paint(painter, origin);
    m_time.paint(painter, origin);
    m_label.paint(painter, origin);
    m_detail.paint(painter, origin);

    if (m_selectionBoxOpacity > 0 && !m_selectionToggleFrame.isEmpty()) {
        const QRectF box = m_selectionToggleFrame.adjusted(0.75, 0.75, -0.75, -0.75);
        const double radius = std::min(m_selectionToggleFrame.width() / 4, 3.0);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(m_selectionBoxStroke, 1));
        painter.setBrush(m_selectionBoxFill);
        painter.drawRoundedRect(box, radius, radius);
        if (m_checkmarkOpacity > 0) {
            const QRectF c = m_checkmarkFrame;
            QPainterPath tick;
            tick.moveTo(c.left() + 0.08 * c.width(), c.top() + 0.52 * c.height());
            tick.lineTo(c.left() + 0.38 * c.width(), c.top() + 0.82 * c.height());
            tick.lineTo(c.left() + 0.92 * c.width(), c.top() + 0.18 * c.height());
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppKitColor::workbench(), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(tick);
        }
    }

    for (const NativeTextLayer& chip : m_optionLayers) {
        if (chip.opacity() <= 0)
            continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppKitColor::tint3());
        painter.drawRoundedRect(chip.frame(), 6, 6);
        chip.paint(painter, origin);
    }

    painter.restore();
    if (m_isSelected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppKitColor::selectionBorder(), 1));
        const QRectF edge = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(edge, AppRadius::cornerRadius(AppRadius::small, edge),
            AppRadius::cornerRadius(AppRadius::small, edge));
    }
    painter.restore();
}
