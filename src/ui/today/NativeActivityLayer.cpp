#include "ui/today/NativeActivityLayer.h"

#include "ui/style/AppKitColor.h"
#include "ui/today/ApplicationIconLookup.h"

#include <QPainterPath>

#include <algorithm>

NativeActivityLayer::NativeActivityLayer(IconSource icons)
    : m_icons(icons ? std::move(icons) : IconSource(NativeTimelineIconCache::image))
    , m_title(NativeLayerFactory::textLayer(
          NativeLayerFactory::font(10, QFont::Medium), AppKitColor::textMuted(), Qt::AlignLeft))
    , m_durationLabel(NativeLayerFactory::textLayer(NativeLayerFactory::font(10, QFont::Normal, true), AppKitColor::textFaint(), Qt::AlignRight))
{
}

void NativeActivityLayer::update(const NativeTimelineSnapshot::Activity& item)
{
    const bool sameApps = m_item && m_item->bundleIDs == item.bundleIDs;
    m_item = item;
    m_title.setText(item.appName);
    m_durationLabel.setText(item.durationText);
    if (sameApps)
        return;
    m_iconImages.clear();
    const size_t count = std::min<size_t>(item.bundleIDs.size(), 4);
    for (size_t i = 0; i < count; ++i) {
        if (auto image = m_icons(item.bundleIDs[i]))
            m_iconImages.push_back(std::move(*image));
    }
    m_iconFrames.resize(m_iconImages.size());
}

void NativeActivityLayer::apply(const QRectF& frame, double)
{
    m_frame = frame;
    const double W = frame.width();
    const double H = frame.height();
    const auto n = static_cast<double>(m_iconImages.size());
    for (size_t i = 0; i < m_iconFrames.size(); ++i)
        m_iconFrames[i] = QRectF(10 + 17.0 * static_cast<double>(i), 2, 14, 14);
    const double titleX = 10 + 17 * n;
    m_title.setFrame(QRectF(titleX, 3, std::max(W - titleX - 38, 1.0), 14));
    m_durationLabel.setFrame(QRectF(std::max(W - 38, 10.0), 3, 34, 13));
    m_opacity = std::clamp((H - 2) / 14, 0.0, 1.0);
    m_durationLabel.setOpacity(std::clamp((H - 18) / 8, 0.0, 1.0));
    const double v = std::clamp((H - 10) / 6, 0.0, 1.0);
    m_iconOpacity = v;
    m_title.setOpacity(m_iconImages.empty() ? v : 0);
}

void NativeActivityLayer::paint(QPainter& painter) const
{
    if (m_opacity <= 0 || m_frame.width() <= 0 || m_frame.height() <= 0)
        return;
    painter.save();
    painter.translate(m_frame.topLeft());
    painter.setClipRect(QRectF(0, 0, m_frame.width(), m_frame.height()), Qt::IntersectClip);
    painter.setOpacity(m_opacity);
    painter.fillRect(QRectF(0, 0, 4, m_frame.height()), AppKitColor::textFaint());
    if (m_iconOpacity > 0) {
        painter.setOpacity(m_opacity * m_iconOpacity);
        for (size_t i = 0; i < m_iconImages.size(); ++i) {
            QPainterPath rounded;
            rounded.addRoundedRect(m_iconFrames[i], 3, 3);
            painter.save();
            painter.setClipPath(rounded, Qt::IntersectClip);
            painter.drawImage(m_iconFrames[i], m_iconImages[i]);
            painter.restore();
        }
    }
    painter.setOpacity(1);
    m_title.paint(painter, {}, m_opacity);
    m_durationLabel.paint(painter, {}, m_opacity);
    painter.restore();
}
