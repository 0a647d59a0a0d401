#include "ui/shell/ModulePlaceholderView.h"

#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(ShellPainting::font(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

class Badge : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        ShellPainting::fillRounded(painter, rect(), AppRadius::pill, AppColor::tint3());
        QLabel::paintEvent(event);
    }
};

class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(5, 5);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::textFaint());
        painter.drawEllipse(rect());
    }
};

class HeaderRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    }
};

} // namespace

ModulePlaceholderView::ModulePlaceholderView(ShellSection section, QWidget* parent)
    : QWidget(parent)
    , m_section(section)
{
    build();
}

void ModulePlaceholderView::setSection(ShellSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    delete layout();
    build();
}

void ModulePlaceholderView::build()
{
    const ShellSection section = m_section;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new HeaderRow(this);
    header->setFixedHeight(72);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppLayout::gutterContent, 0, AppLayout::gutterContent, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(AppSpacing::x1);
    titles->addStretch(1);
    titles->addWidget(label(ShellSections::title(section), AppUIFontSize::heading, QFont::DemiBold,
        AppColor::textPrimary(), header));
    titles->addWidget(label(ShellSections::moduleQuestion(section), AppUIFontSize::meta, QFont::Normal,
        AppColor::textMuted(), header));
    titles->addStretch(1);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    auto* badge = new Badge(QStringLiteral("计划中"), header);
    badge->setTextFormat(Qt::PlainText);
    badge->setFont(ShellPainting::font(AppUIFontSize::caption, QFont::Medium));
    QPalette bp = badge->palette();
    bp.setColor(QPalette::WindowText, AppColor::textFaint());
    badge->setPalette(bp);
    badge->setContentsMargins(AppSpacing::x2, AppSpacing::x1, AppSpacing::x2, AppSpacing::x1);
    headerRow->addWidget(badge, 0, Qt::AlignVCenter);
    column->addWidget(header);

    const QStringList items = ShellSections::plannedItems(section);
    if (!items.isEmpty()) {
        auto* list = new QVBoxLayout;
        list->setContentsMargins(
            AppLayout::gutterContent, AppLayout::gutterContent, AppLayout::gutterContent, AppLayout::gutterContent);
        list->setSpacing(AppSpacing::x3);
        for (const QString& item : items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(AppSpacing::x2);
            row->addWidget(new Dot(this), 0, Qt::AlignVCenter);
            row->addWidget(label(item, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), this));
            row->addStretch(1);
            list->addLayout(row);
        }
        column->addLayout(list);
    }
    column->addStretch(1);
}

void ModulePlaceholderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
}
