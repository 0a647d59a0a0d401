#include "ui/dailyclose/DailyHandoffMotion.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/style/AppEasing.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace DailyHandoffMotion {

QVariantAnimation* run(QObject* owner, double from, double to, int milliseconds, const QEasingCurve& curve,
    std::function<void(double)> step, std::function<void()> done)
{
    if (ReducedMotion::isReduced() || milliseconds <= 0) {
        step(to);
        if (done)
            done();
        return nullptr;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setObjectName(QStringLiteral("dailyHandoffMotion"));
    animation->setDuration(milliseconds);
    animation->setEasingCurve(curve);
    animation->setStartValue(from);
    animation->setEndValue(to);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
        [step](const QVariant& value) { step(value.toDouble()); });
    QObject::connect(animation, &QAbstractAnimation::finished, animation, [step, to, done = std::move(done)] {
        step(to);
        if (done)
            done();
    });
    step(from);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void fade(QWidget* widget, bool in, int milliseconds, std::function<void()> done, const QEasingCurve& curve)
{
    if (!in && widget->isHidden()) {
        if (done)
            done();
        return;
    }
    // What reads open composers, and the keyboard's keeper, see a fading one as gone.
    widget->setProperty("leaving", !in);
    QPointer<QWidget> target(widget);
    // A fade that replaces an unfinished one starts where that one stood.
    double from = in ? 0.0 : 1.0;
    if (auto* running = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        from = running->opacity();
    for (auto* old : widget->findChildren<QVariantAnimation*>(QStringLiteral("dailyHandoffMotion"), Qt::FindDirectChildrenOnly))
        old->stop(); // stopping ends it without its last step; this fade takes over
    if (in)
        widget->show();
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    QPointer<QGraphicsOpacityEffect> held(effect);
    run(widget, from, in ? 1.0 : 0.0, milliseconds, curve,
        [held](double value) {
            if (held)
                held->setOpacity(value);
        },
        [target, held, in, done = std::move(done)] {
            if (target && held && target->graphicsEffect() == held) {
                target->setGraphicsEffect(nullptr);
                if (!in)
                    target->hide();
            }
            if (done)
                done();
        });
}

} // namespace DailyHandoffMotion
