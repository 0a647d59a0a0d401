#include "ui/drawer/ProjectAllocationRatioBar.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/ProjectAllocationPresentation.h"
#include "ui/style/AppColor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal trackRadius = 4;

// Presents the bar to assistive technology as one adjustable element: its value in percent
// and the increase and decrease actions, which go through the bar's own limits.
class RatioBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit RatioBarAccessible(ProjectAllocationRatioBar* bar)
        : QAccessibleWidget(bar, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return ProjectAllocationRatioBar::accessibilityValue(bar()->primaryFraction());
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return { increaseAction(), decreaseAction() };
    }

    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            bar()->increment();
        else if (name == decreaseAction())
            bar()->decrement();
    }

    QVariant currentValue() const override
    {
        return ProjectAllocationPresentation::roundedPercent(ProjectAllocationRatioBar::drawnFraction(bar()->primaryFraction()));
    }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return 99; }
    QVariant minimumValue() const override { return 1; }
    QVariant minimumStepSize() const override { return 1; }

private:
    ProjectAllocationRatioBar* bar() const { return static_cast<ProjectAllocationRatioBar*>(widget()); }
};

QAccessibleInterface* ratioBarAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ProjectAllocationRatioBar") && object && object->isWidgetType())
        return new RatioBarAccessible(static_cast<ProjectAllocationRatioBar*>(object));
    return nullptr;
}

} // namespace

ProjectAllocationRatioBar::ProjectAllocationRatioBar(QWidget* parent)
    : QWidget(parent)
    , m_primaryColor(AppColor::projectNeutral())
{
    // First, before anything announces this widget and caches the generic interface.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ratioBarAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Project 时间分配"));
    updateAccessibleValue();
}

void ProjectAllocationRatioBar::setPrimaryFraction(double fraction)
{
    if (fraction == m_primaryFraction)
        return;
    m_primaryFraction = fraction;
    updateAccessibleValue();
    update();
}

void ProjectAllocationRatioBar::setPrimaryColor(const QColor& color)
{
    m_primaryColor = color;
    update();
}

void ProjectAllocationRatioBar::setSecondaryColor(const std::optional<QColor>& color)
{
    m_secondaryColor = color;
    update();
}

void ProjectAllocationRatioBar::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

double ProjectAllocationRatioBar::drawnFraction(double fraction)
{
    if (std::isnan(fraction) || fraction < 0)
        return 0;
    return std::min(fraction, 1.0);
}

double ProjectAllocationRatioBar::handleOffset(double width, double fraction)
{
    const double w = std::max(width, 1.0);
    const double f = drawnFraction(fraction);
    return std::min(std::max(w * f - handleWidth / 2.0, 0.0), w - handleWidth);
}

double ProjectAllocationRatioBar::fractionAtPointer(double x, double width)
{
    const double w = std::max(width, 1.0);
    return std::min(std::max(x / w, minimumFraction), maximumFraction);
}

double ProjectAllocationRatioBar::incremented(double fraction)
{
    return std::min(fraction + 0.01, maximumFraction);
}

double ProjectAllocationRatioBar::decremented(double fraction)
{
    return std::max(fraction - 0.01, minimumFraction);
}

QString ProjectAllocationRatioBar::accessibilityValue(double fraction)
{
    return QString::number(ProjectAllocationPresentation::roundedPercent(drawnFraction(fraction)))
        + QLatin1Char('%');
}

void ProjectAllocationRatioBar::increment()
{
    if (m_interactive)
        Q_EMIT fractionChangeRequested(incremented(m_primaryFraction));
}

void ProjectAllocationRatioBar::decrement()
{
    if (m_interactive)
        Q_EMIT fractionChangeRequested(decremented(m_primaryFraction));
}

QSize ProjectAllocationRatioBar::sizeHint() const
{
    return { 200, barHeight };
}

QSize ProjectAllocationRatioBar::minimumSizeHint() const
{
    return { handleWidth * 2, barHeight };
}

double ProjectAllocationRatioBar::barWidth() const
{
    return std::max<double>(width(), 1.0);
}

void ProjectAllocationRatioBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = barWidth();
    const double f = drawnFraction(m_primaryFraction);
    const double top = (height() - trackHeight) / 2.0;
    const QRectF track(0, top, w, trackHeight);

    QPainterPath trackPath;
    trackPath.addRoundedRect(track, trackRadius, trackRadius);
    painter.fillPath(trackPath, AppColor::tint3());

    painter.save();
    painter.setClipPath(trackPath);
    painter.fillRect(QRectF(0, top, w * f, trackHeight), m_primaryColor);
    if (m_secondaryColor)
        painter.fillRect(QRectF(w * f, top, w * (1 - f), trackHeight), *m_secondaryColor);
    painter.restore();

    if (m_interactive) {
        const QRectF handle(handleOffset(w, m_primaryFraction), (height() - handleHeight) / 2.0, handleWidth,
            handleHeight);
        QPainterPath handlePath;
        handlePath.addRoundedRect(handle, trackRadius, trackRadius);
        painter.fillPath(handlePath, AppColor::textPrimary());
        painter.setPen(QPen(AppColor::panel(), 4));
        painter.drawPath(handlePath);
        FocusRing::paint(painter, this, handle, trackRadius);
    }
}

void ProjectAllocationRatioBar::requestPointerFraction(double x)
{
    if (!m_interactive)
        return;
    Q_EMIT fractionChangeRequested(fractionAtPointer(x, barWidth()));
}

void ProjectAllocationRatioBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    requestPointerFraction(event->position().x());
}

void ProjectAllocationRatioBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        requestPointerFraction(event->position().x());
}

void ProjectAllocationRatioBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void ProjectAllocationRatioBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        increment();
        return;
    case Qt::Key_Left:
    case Qt::Key_Down:
        decrement();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ProjectAllocationRatioBar::updateAccessibleValue()
{
    setAccessibleDescription(accessibilityValue(m_primaryFraction));
}
