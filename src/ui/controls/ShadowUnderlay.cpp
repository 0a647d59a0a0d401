#include "ui/controls/ShadowUnderlay.h"

#include "ui/controls/PaintedAccessibility.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

class Caster;

// The surface's lowest child, as large as the surface: it paints the shadows of the widgets
// cast onto it before anything else the surface holds is drawn.
class Layer final : public QWidget {
public:
    explicit Layer(QWidget* surface)
        : QWidget(surface)
    {
        setObjectName(QStringLiteral("shadowUnderlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        PaintedAccessibility::hide(this);
        setGeometry(surface->rect());
        surface->installEventFilter(this);
        lower();
        show();
    }

    static Layer* of(QWidget* surface)
    {
        if (auto* found = surface->findChild<Layer*>(QStringLiteral("shadowUnderlay"), Qt::FindDirectChildrenOnly))
            return found;
        return new Layer(surface);
    }

    void add(Caster* caster)
    {
        if (std::find(m_casters.begin(), m_casters.end(), caster) == m_casters.end())
            m_casters.push_back(caster);
        update();
    }
    void remove(Caster* caster)
    {
        std::erase(m_casters, caster);
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Caster*> m_casters;
};

// Kept by the widget that casts the shadow: its look, and the surface it is cast onto.
class Caster final : public QObject {
public:
    Caster(QWidget* widget, const BlurredShadow::Look& look, qreal cornerRadius)
        : QObject(widget)
        , m_widget(widget)
        , m_look(look)
        , m_cornerRadius(cornerRadius)
    {
        setObjectName(QStringLiteral("shadowCaster"));
        widget->installEventFilter(this);
        if (widget->isVisible())
            attach();
    }
    ~Caster() override
    {
        if (m_layer)
            m_layer->remove(this);
    }

    QWidget* widget() const { return m_widget; }
    const BlurredShadow::Look& look() const { return m_look; }
    qreal cornerRadius() const { return m_cornerRadius; }
    qreal opacity() const { return m_opacity; }
    QWidget* surface() const { return m_layer ? m_layer->parentWidget() : nullptr; }
    void setLook(const BlurredShadow::Look& look, qreal cornerRadius)
    {
        m_look = look;
        m_cornerRadius = cornerRadius;
        refresh();
    }
    void setOpacity(qreal opacity)
    {
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        refresh();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_widget)
                attach();
            else
                refresh();
            break;
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            refresh();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The nearest scroll content holding the widget, or its window.
    static QWidget* surfaceFor(QWidget* widget)
    {
        for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
            QWidget* holder = at->parentWidget();
            auto* scroll = holder ? qobject_cast<QScrollArea*>(holder->parentWidget()) : nullptr;
            if (scroll && holder == scroll->viewport() && scroll->widget() == at)
                return at;
        }
        return widget->window() == widget ? nullptr : widget->window();
    }

    void attach()
    {
        QWidget* surface = surfaceFor(m_widget);
        if (m_layer && m_layer->parentWidget() != surface) {
            m_layer->remove(this);
            m_layer = nullptr;
        }
        // The containers between the widget and the surface move it without telling it.
        for (const QPointer<QWidget>& ancestor : m_watched) {
            if (ancestor)
                ancestor->removeEventFilter(this);
        }
        m_watched.clear();
        if (!surface)
            return;
        for (QWidget* at = m_widget->parentWidget(); at && at != surface; at = at->parentWidget()) {
            at->installEventFilter(this);
            m_watched.emplace_back(at);
        }
        m_layer = Layer::of(surface);
        m_layer->add(this);
    }

    void refresh()
    {
        if (m_layer)
            m_layer->update();
    }

    QWidget* m_widget;
    BlurredShadow::Look m_look;
    qreal m_cornerRadius;
    qreal m_opacity = 1;
    QPointer<Layer> m_layer;
    std::vector<QPointer<QWidget>> m_watched;
};

void Layer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (Caster* caster : m_casters) {
        QWidget* widget = caster->widget();
        if (caster->opacity() <= 0 || !parentWidget()->isAncestorOf(widget) || !widget->isVisibleTo(parentWidget())
            || widget->size().isEmpty())
            continue;
        const QRectF rect(QPointF(widget->mapTo(parentWidget(), QPoint())), QSizeF(widget->size()));
        if (!BlurredShadow::reach(rect, caster->look()).intersects(QRectF(event->rect())))
            continue;
        painter.save();
        if (caster->opacity() < 1) {
            painter.setOpacity(caster->opacity());
            QPainterPath outside;
            outside.addRect(BlurredShadow::reach(rect, caster->look()));
            QPainterPath shape;
            shape.addRoundedRect(rect, caster->cornerRadius(), caster->cornerRadius());
            painter.setClipPath(outside.subtracted(shape));
        }
        BlurredShadow::paintRounded(painter, rect, caster->cornerRadius(), caster->look());
        painter.restore();
    }
}

Caster* casterOf(const QWidget* widget)
{
    return widget ? widget->findChild<Caster*>(QStringLiteral("shadowCaster"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

namespace ShadowUnderlay {

void cast(QWidget* widget, const BlurredShadow::Look& look, qreal cornerRadius)
{
    if (Caster* caster = casterOf(widget))
        caster->setLook(look, cornerRadius);
    else
        new Caster(widget, look, cornerRadius);
}

void setOpacity(QWidget* widget, qreal opacity)
{
    if (Caster* caster = casterOf(widget))
        caster->setOpacity(opacity);
}

QWidget* surfaceOf(const QWidget* widget)
{
    const Caster* caster = casterOf(widget);
    return caster ? caster->surface() : nullptr;
}

} // namespace ShadowUnderlay
