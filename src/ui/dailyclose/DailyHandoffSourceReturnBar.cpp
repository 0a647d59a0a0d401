#include "ui/dailyclose/DailyHandoffSourceReturnBar.h"

#include "app/dailyclose/DailyCloseStore.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

DailyHandoffSourceReturnBar::DailyHandoffSourceReturnBar(DailyCloseStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("dailyHandoffSourceReturnBar"));
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppLayout::gutterContent, 0, AppLayout::gutterContent, 0);
    row->setSpacing(AppSpacing::x2);
    row->addWidget(DrawerPainting::label(
        QStringLiteral("正在查看线索来源"), AppUIFontSize::meta, QFont::Medium, AppColor::textPrimary(), this));
    // Cut at its end with "…" where the button needs the room.
    m_label = new ClampedTextLabel(QString(), DrawerPainting::font(AppUIFontSize::meta, QFont::Normal), AppColor::textMuted(), 1,
        ClampedTextLabel::Elide::end, 0, this);
    m_label->setObjectName(QStringLiteral("returnBarSource"));
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    // The row's spacing stands on both sides of the flexible space before the button.
    row->addSpacing(AppSpacing::x2);
    auto* back = new DailyHandoffPrimaryButton(QStringLiteral("返回收好今天"), QStringLiteral("arrow.uturn.left"), this);
    back->setObjectName(QStringLiteral("returnToDailyHandoff"));
    connect(back, &QAbstractButton::clicked, this, [this] { m_store.returnToDailyHandoffFromSource(); });
    row->addWidget(back);
    connect(&store, &DailyCloseStore::dailyHandoffSourceChanged, this, &DailyHandoffSourceReturnBar::follow);
    connect(&store, &DailyCloseStore::dailyHandoffRouteChanged, this, &DailyHandoffSourceReturnBar::follow);
    follow();
}

bool DailyHandoffSourceReturnBar::isShown(const DailyCloseStore& store)
{
    const auto& source = store.dailyHandoffSource();
    return store.dailyHandoffRoute() == DailyHandoffRoute::composing && source
        && source->phase == DailyHandoffSourceState::Phase::fullZedeRivi;
}

void DailyHandoffSourceReturnBar::follow()
{
    const auto& source = m_store.dailyHandoffSource();
    m_label->setText(source ? QStringLiteral("· ") + source->sourceLabel : QString());
    setVisible(isShown(m_store));
}

void DailyHandoffSourceReturnBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
}
