#include "ui/inspector/FocusSessionDetailView.h"

#include "app/inspector/AppStoreInspectorSession.h"
#include "core/DefaultTodayData.h"
#include "core/focus/FocusSessionProjection.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/inspector/TimeBlockInspectorPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppFontSize.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace InspectorWidgets;

namespace {

class BottomLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    }
};

class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), AppRadius::small, AppRadius::small);
        painter.fillPath(shape, AppColor::raisedSurface());
    }
};

QWidget* metricRow(const QString& title, const QString& value, const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    row->setFixedHeight(38);
    auto* layout = hbox(row, AppSpacing::x2, { AppSpacing::x3, 0, AppSpacing::x3, 0 });
    // An application's or domain's name is cut with "…" where the row has no room for it; it
    // takes the flexible space, so the value keeps its place at the trailing edge.
    auto* titleLabel = DrawerPainting::oneLineLabel(title, AppUIFontSize::meta, QFont::Normal, AppColor::textSecondary());
    titleLabel->setObjectName(QStringLiteral("title"));
    layout->addWidget(titleLabel, 1, Qt::AlignVCenter);
    // The row's spacing stands on both sides of the flexible space.
    layout->addSpacing(AppSpacing::x2);
    auto* valueLabel = label(value, AppUIFontSize::meta, QFont::DemiBold, AppColor::textPrimary(), true);
    valueLabel->setObjectName(QStringLiteral("value"));
    layout->addWidget(valueLabel, 0, Qt::AlignVCenter);
    return row;
}

QWidget* caption(const QString& text)
{
    return label(text, AppUIFontSize::caption, QFont::Medium, AppColor::textFaint());
}

} // namespace

FocusSessionDetailView::FocusSessionDetailView(AppStore& store, ProjectedFocusSession projection, QWidget* parent)
    : FocusSessionDetailView(AppStoreInspectorSession::of(store).bridge(), std::move(projection), parent)
{
}

FocusSessionDetailView::FocusSessionDetailView(
    InspectorStore& store, ProjectedFocusSession projection, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_projection(std::move(projection))
{
    setObjectName(QStringLiteral("focusDetail"));
    m_layout = vbox(this, 0);
    connect(&m_store, &InspectorStore::changed, this, &FocusSessionDetailView::rebuild);
    rebuild();
}

FocusSessionDetailView::~FocusSessionDetailView()
{
    disconnect(&m_store, nullptr, this, nullptr);
}

void FocusSessionDetailView::setProjection(ProjectedFocusSession projection)
{
    m_projection = std::move(projection);
    rebuild();
}

ProjectedFocusSession FocusSessionDetailView::shownProjection() const
{
    return m_store.selectedFocusProjection().value_or(m_projection);
}

QDateTime FocusSessionDetailView::sessionEnd(const ProjectedFocusSession& projection) const
{
    return projection.session.endedAt().value_or(m_store.todayFlow().now);
}

void FocusSessionDetailView::rebuild()
{
    const ProjectedFocusSession projection = shownProjection();
    const auto& session = projection.session;
    const QDateTime end = sessionEnd(projection);
    const Calendar calendar = m_store.calendar();

    auto* content = new QWidget;
    auto* layout = vbox(content, AppSpacing::x5,
        { AppLayout::gutterContent, AppSpacing::x5, AppLayout::gutterContent, AppSpacing::x5 });

    auto* header = new BottomLine;
    header->setObjectName(QStringLiteral("header"));
    auto* headerLayout = hbox(header, AppSpacing::x3, { 0, 0, 0, AppSpacing::x4 });
    auto* texts = new QWidget;
    auto* textsLayout = vbox(texts, AppSpacing::x2);
    textsLayout->addWidget(label(QStringLiteral("专注"), AppUIFontSize::caption, QFont::Medium, AppColor::temporalSignal()));
    auto* length = label(DefaultTodayData::durationString(session.startedAt(), end), AppFontSize::xl, QFont::DemiBold,
        AppColor::textPrimary());
    length->setObjectName(QStringLiteral("length"));
    textsLayout->addWidget(length);
    const QString endText = session.endedAt() ? DefaultTodayData::timeString(*session.endedAt(), calendar)
                                              : QStringLiteral("现在");
    const QString origin
        = session.source() == FocusSessionSource::inferred ? QStringLiteral("自动识别") : QStringLiteral("手动开始");
    auto* range = label(DefaultTodayData::timeString(session.startedAt(), calendar) + QStringLiteral(" – ") + endText
            + QStringLiteral(" · ") + origin,
        AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true);
    range->setObjectName(QStringLiteral("range"));
    textsLayout->addWidget(range);
    headerLayout->addWidget(texts, 0, Qt::AlignTop);
    headerLayout->addStretch(1);
    // The header's spacing on both sides of a gap of at least x2 (a spacer takes none of its own).
    headerLayout->addSpacing(AppSpacing::x2 + AppSpacing::x3);
    auto* close = new InspectorButton(InspectorButtonKind::close, {}, QStringLiteral("xmark"));
    close->setObjectName(QStringLiteral("closeDetail"));
    close->setFixedSquare(26);
    close->setToolTip(QStringLiteral("关闭详情"));
    close->setAccessibleName(QStringLiteral("关闭详情"));
    connect(close, &QPushButton::clicked, this, [this] { m_store.clearZedeRiviSelection(); });
    headerLayout->addWidget(close, 0, Qt::AlignTop);
    layout->addWidget(header);

    auto* card = new Card;
    card->setObjectName(QStringLiteral("metrics"));
    auto* cardLayout = vbox(card, 0);
    cardLayout->addWidget(metricRow(QStringLiteral("专注评分"),
        QString::number(FocusSessionProjection::score(projection.focusShare)), QStringLiteral("score")));
    cardLayout->addWidget(rule(AppColor::borderSoft()));
    cardLayout->addWidget(
        metricRow(QStringLiteral("活动切换"), QString::number(projection.switchCount), QStringLiteral("switches")));
    layout->addWidget(card);

    auto* labels = new QWidget;
    labels->setObjectName(QStringLiteral("labelDistribution"));
    auto* labelsLayout = vbox(labels, AppSpacing::x2);
    labelsLayout->addWidget(caption(QStringLiteral("Label 分布")));
    if (projection.labelDistribution.empty()) {
        auto* none = label(QStringLiteral("没有可用的 Label 依据"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint());
        none->setObjectName(QStringLiteral("noLabels"));
        labelsLayout->addWidget(none);
    } else {
        for (const auto& item : projection.labelDistribution)
            labelsLayout->addWidget(
                metricRow(item.name, FocusSessionDetailPresentation::percent(item.share), QStringLiteral("labelRow")));
    }
    layout->addWidget(labels);

    auto evidence = [&](const QString& title, const std::vector<FocusEvidenceItem>& items, const QString& name) {
        if (items.empty())
            return;
        auto* section = new QWidget;
        section->setObjectName(name);
        auto* sectionLayout = vbox(section, AppSpacing::x2);
        sectionLayout->addWidget(caption(title));
        for (size_t i = 0; i < items.size() && i < 6; ++i)
            sectionLayout->addWidget(metricRow(items[i].name,
                FocusSessionDetailPresentation::focusDurationText(items[i].duration), QStringLiteral("evidenceRow")));
        layout->addWidget(section);
    };
    evidence(QStringLiteral("主要 App 依据"), projection.apps, QStringLiteral("apps"));
    evidence(QStringLiteral("主要域名依据"), projection.domains, QStringLiteral("domains"));
    layout->addStretch(1);

    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = content;
    m_layout->addWidget(content);
}
