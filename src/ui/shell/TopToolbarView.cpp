#include "ui/shell/TopToolbarView.h"

#include "ui/shell/ShellPainting.h"
#include "ui/shell/TopToolbarPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppFontSize.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppSpacing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

TopToolbarView::TopToolbarView(SegmentedDateNavigator::Clock clock, Calendar calendar, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::x4, 0, AppSpacing::x4, 0);
    row->setSpacing(AppSpacing::x4);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ShellPainting::font(AppFontSize::lg, QFont::Medium));
    m_title->setMinimumWidth(1);
    QPalette p = m_title->palette();
    p.setColor(QPalette::WindowText, AppColor::textPrimary());
    m_title->setPalette(p);
    row->addWidget(m_title, 1);

    auto* frame = new QWidget(this);
    frame->setFixedWidth(AppLayout::inspectorWidth);
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(0, 0, 0, 0);
    frameRow->addStretch(1);
    m_navigator = new SegmentedDateNavigator(CompactDateNavigatorDayBasis::evidenceDay, std::move(clock),
        std::move(calendar), frame);
    frameRow->addWidget(m_navigator);
    row->addWidget(frame);
    connect(m_navigator, &SegmentedDateNavigator::dateSelected, this, &TopToolbarView::dateChosen);
}

void TopToolbarView::setDay(const QString& dateTitle, const QDateTime& date)
{
    m_title->setText(TopToolbarPresentation::displayDateTitle(dateTitle));
    m_navigator->setSelectedDate(date);
}

QString TopToolbarView::titleText() const
{
    return m_title->text();
}

void TopToolbarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
}
