#pragma once

#include <QPixmap>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;
class QWidget;

// The companion's figure, read once per process from the resource bundle's
// "Soundscapes/IvraSpeakerMark.png"; none when it cannot be read.
namespace IvraArtwork {

const std::optional<QPixmap>& speakerMark();
// Draws the figure scaled to fit `box` with its aspect kept, placed by `alignment`.
void paintSpeakerMark(QPainter& painter, const QRectF& box, Qt::Alignment alignment, qreal opacity = 1.0);

} // namespace IvraArtwork

// The companion's motion: ease-out over a duration, none under reduced motion.
namespace IvraMotion {

// Runs `step` from `from` to `to` (0..1 progress values) over `milliseconds` on an animation
// owned by `owner`, replacing `animation` when one runs; jumps to the end at once under
// reduced motion. Returns the running animation, or null.
QVariantAnimation* run(QWidget* owner, QVariantAnimation* animation, qreal from, qreal to, int milliseconds,
    std::function<void(qreal)> step);

} // namespace IvraMotion
