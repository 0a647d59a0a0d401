#include "ui/shell/ModulePlaceholderView.h"
#include "ui/controls/OverlaidLine.h"

#include "ui/drawer/DrawerPainting.h"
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

// The "计划中" capsule.
class PlannedBadge : public QLabel {
public:
    explicit PlannedBadge(QWidget* parent)
        : QLabel(QStringLiteral("计划中"), parent)
    {
        setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Medium));
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, AppColor::textFaint());
        setPalette(colours);
        setContentsMargins(AppSpacing::x2, AppSpacing::x1, AppSpacing::x2, AppSpacing::x1);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        DrawerPainting::roundedRect(painter, bounds, bounds.height() / 2, AppColor::tint3());
        painter.end();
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

} // namespace

ModulePlaceholderView::ModulePlaceholderView(ShellSection section, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("modulePlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    // 72 high, its content centred in the whole 72 and its line drawn over the bottom edge.
    header->setFixedHeight(72);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppLayout::gutterContent, 0, AppLayout::gutterContent, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(AppSpacing::x1);
    titles->addStretch(1);
    QLabel* title = DrawerPainting::label(
        ShellSections::title(section), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), header);
    title->setTextFormat(Qt::PlainText);
    titles->addWidget(title);
    QLabel* question = DrawerPainting::label(
        ShellSections::moduleQuestion(section), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), header);
    question->setTextFormat(Qt::PlainText);
    titles->addWidget(question);
    titles->addStretch(1);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    headerRow->addWidget(new PlannedBadge(header), 0, Qt::AlignVCenter);
    new OverlaidLine(header, AppColor::borderSoft(), Qt::BottomEdge);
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
            QLabel* text = DrawerPainting::label(item, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), this);
            text->setTextFormat(Qt::PlainText);
            row->addWidget(text);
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
