#include "ui/ivra/IvraArtwork.h"
#include "ui/style/AppEasing.h"

#include "core/KeltariResources.h"
#include "platform/linux/desktop/ReducedMotion.h"

#include <QDir>
#include <QEasingCurve>
#include <QFile>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace IvraArtwork {

const std::optional<QPixmap>& speakerMark()
{
    static const std::optional<QPixmap> mark = []() -> std::optional<QPixmap> {
        const auto& bundle = KeltariResources::bundle();
        if (!bundle)
            return std::nullopt;
        const QString path = QDir(*bundle).filePath(QStringLiteral("Soundscapes/IvraSpeakerMark.png"));
        if (!QFile::exists(path))
            return std::nullopt;
        QPixmap pixmap;
        if (!pixmap.load(path, "PNG") || pixmap.isNull())
            return std::nullopt;
        return pixmap;
    }();
    return mark;
}

void paintSpeakerMark(QPainter& painter, const QRectF& box, Qt::Alignment alignment, qreal opacity)
{
    const auto& mark = speakerMark();
    if (!mark || box.isEmpty())
        return;
    QSizeF size = QSizeF(mark->size()).scaled(box.size(), Qt::KeepAspectRatio);
    qreal x = box.left() + (box.width() - size.width()) / 2;
    if (alignment & Qt::AlignLeft)
        x = box.left();
    else if (alignment & Qt::AlignRight)
        x = box.right() - size.width();
    qreal y = box.top() + (box.height() - size.height()) / 2;
    if (alignment & Qt::AlignBottom)
        y = box.bottom() - size.height();
    else if (alignment & Qt::AlignTop)
        y = box.top();
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(QRectF(QPointF(x, y), size), *mark, QRectF(mark->rect()));
    painter.restore();
}

} // namespace IvraArtwork

namespace IvraMotion {

QVariantAnimation* run(QWidget* owner, QVariantAnimation* animation, qreal from, qreal to, int milliseconds,
    std::function<void(qreal)> step)
{
    if (animation)
        animation->stop();
    if (ReducedMotion::isReduced() || milliseconds <= 0) {
        step(to);
        return animation;
    }
    if (!animation) {
        animation = new QVariantAnimation(owner);
        animation->setEasingCurve(AppEasing::easeOut());
    }
    QObject::disconnect(animation, &QVariantAnimation::valueChanged, nullptr, nullptr);
    animation->setDuration(milliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
        [step = std::move(step)](const QVariant& value) { step(value.toReal()); });
    animation->start();
    return animation;
}

} // namespace IvraMotion
