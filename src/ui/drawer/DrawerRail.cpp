#include "ui/drawer/DrawerRail.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSymbol.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class RailButton : public QAbstractButton {
public:
    RailButton(const DrawerRailItem& item, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(item.iconName)
    {
        setCheckable(true);
        setAutoExclusive(false);
        setFixedSize(36, 36);
        setToolTip(item.title);
        setAccessibleName(item.title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF bounds = QRectF(rect());
        QColor fill;
        if (isChecked())
            fill = AppColor::controlSelected();
        else if (underMouse())
            fill = AppColor::selection();
        DrawerPainting::roundedRect(painter, bounds, AppRadius::medium, fill, isChecked() ? AppColor::border() : QColor());
        if (hasFocus())
            DrawerPainting::roundedRect(painter, bounds.adjusted(1, 1, -1, -1), AppRadius::medium, {}, AppColor::controlFocus());
        const QColor color = !isEnabled() ? AppColor::textFaint()
            : isChecked()                  ? AppColor::textPrimary()
                                           : AppColor::textMuted();
        const qreal glyph = 17;
        DrawerSymbol::paint(painter, m_icon, QRectF(bounds.center().x() - glyph / 2, bounds.center().y() - glyph / 2, glyph, glyph),
            color, 1.5);
    }

private:
    QString m_icon;
};

} // namespace

DrawerRail::DrawerRail(std::vector<DrawerRailItem> items, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
{
    setFixedWidth(railWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3);
    column->setSpacing(AppSpacing::x1);
    for (const auto& item : m_items) {
        if (item.startsNewGroup) {
            column->addSpacing(AppSpacing::x2);
            auto* gap = DrawerPainting::hairline(AppColor::borderSoft(), this);
            gap->setFixedWidth(24);
            column->addWidget(gap, 0, Qt::AlignHCenter);
            column->addSpacing(AppSpacing::x2);
        }
        auto* button = new RailButton(item, this);
        const DayPlanContextSource source = item.source;
        connect(button, &QAbstractButton::clicked, this, [this, source] {
            setSelectedSource(m_selected); // the owner decides; keep the mark where it is
            Q_EMIT sourceChosen(source);
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons.push_back(button);
    }
    column->addStretch(1);
    setSelectedSource(m_selected);
}

void DrawerRail::setSelectedSource(DayPlanContextSource source)
{
    m_selected = source;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_buttons[i]->setChecked(m_items[i].source == source);
}

void DrawerRail::setAvailableSources(std::set<DayPlanContextSource> sources)
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_buttons[i]->setEnabled(sources.count(m_items[i].source) > 0);
}

QAbstractButton* DrawerRail::button(DayPlanContextSource source) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].source == source)
            return m_buttons[i];
    }
    return nullptr;
}

void DrawerRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
    painter.fillRect(QRect(0, 0, 1, height()), AppColor::borderSoft());
}
