#include "ui/weeklyfeedback/WeeklyFeedbackJudgmentEditor.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/FocusRing.h"

#include "app/store/StoreContext.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/weeklyfeedback/WeeklyFeedbackPresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/weeklyfeedback/WeeklyFeedbackControls.h"
#include "ui/weeklyfeedback/WeeklyFeedbackGrowingTextEdit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr WeeklyFeedbackField allFields[] { WeeklyFeedbackField::keptJudgment, WeeklyFeedbackField::nextAdjustment,
    WeeklyFeedbackField::explicitNonAction };
constexpr int margin = 34;
constexpr int columnWidth = 520;

QString placeholder(WeeklyFeedbackField field)
{
    switch (field) {
    case WeeklyFeedbackField::keptJudgment:
        return QStringLiteral("有哪些进展、变化或想法值得记住");
    case WeeklyFeedbackField::nextAdjustment:
        return QStringLiteral("哪些做法想继续、改变或试一试");
    case WeeklyFeedbackField::explicitNonAction:
        return QStringLiteral("哪些事情可以暂停、减少或放下");
    }
    return {};
}

QString storedText(const WeeklyFeedbackJudgment& judgment, WeeklyFeedbackField field)
{
    switch (field) {
    case WeeklyFeedbackField::keptJudgment:
        return judgment.keptJudgment.value_or(QString());
    case WeeklyFeedbackField::nextAdjustment:
        return judgment.nextAdjustment.value_or(QString());
    case WeeklyFeedbackField::explicitNonAction:
        return judgment.explicitNonAction.value_or(QString());
    }
    return {};
}

// "带着这次回看计划下周": the text, a flexible space and an arrow, on the control track.
class PlanNextWeekButton final : public QAbstractButton, public OutlinedControl {
public:
    explicit PlanNextWeekButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("带着这次回看计划下周"));
        setFont(DrawerPainting::font(AppUIFontSize::body, QFont::Medium));
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(42);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("weekly-feedback-plan-next-week"));
    }
    QSize sizeHint() const override { return { 240, 42 }; }

protected:
    void paintOutlinedShape(QPainter& painter) const override
    {
        // A plain button on its track: the press changes nothing.
        DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::controlTrack(),
            AppColor::controlBorder());
    }
    void paintEvent(QPaintEvent*) override
    {
        keepOutlineBehind(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintOutlinedShape(painter);
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
        painter.setPen(AppColor::textPrimary());
        painter.setFont(font());
        const QRect inner = rect().adjusted(AppSpacing::x4, 0, -AppSpacing::x4, 0);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
        const int side = AppUIFontSize::body; // the arrow in the label's font size
        painter.drawPixmap(QRect(inner.right() - side + 1, (height() - side) / 2, side, side),
            AppIcons::symbol(QStringLiteral("arrow.right"), AppColor::textPrimary(), side, devicePixelRatioF()));
    }
};

} // namespace

WeeklyFeedbackJudgmentEditor::WeeklyFeedbackJudgmentEditor(WeekPlanStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("weekly-feedback-judgment-editor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = DrawerPainting::scrollArea(this, false);
    outer->addWidget(m_scroll);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(margin, AppSpacing::x6, margin, AppSpacing::x12);
    m_column = new QWidget(content);
    m_column->setMaximumWidth(columnWidth);
    contentLayout->addWidget(m_column, 0, Qt::AlignLeft | Qt::AlignTop);
    contentLayout->addStretch(1);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x6);

    auto* heading = new QWidget(m_column);
    auto* headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->setSpacing(AppSpacing::x1);
    headingLayout->addWidget(WeeklyFeedbackText::label(QStringLiteral("我的回看"), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), heading));
    headingLayout->addWidget(WeeklyFeedbackText::label(
        QStringLiteral("这一周，我想留下什么"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), heading));
    column->addWidget(heading);

    m_previous = new QWidget(m_column);
    m_previous->setObjectName(QStringLiteral("weekly-feedback-previous-adjustment"));
    auto* previousLayout = new QVBoxLayout(m_previous);
    previousLayout->setContentsMargins(0, 0, 0, 0);
    previousLayout->setSpacing(0);
    // The dividers lie over the block's top and bottom edges, inside its 12 points of padding.
    previousLayout->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), m_previous));
    previousLayout->addSpacing(AppSpacing::x3 - 1);
    previousLayout->addWidget(WeeklyFeedbackText::label(QStringLiteral("上周唯一调整"), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), m_previous));
    previousLayout->addSpacing(AppSpacing::x2);
    m_previousText = WeeklyFeedbackText::label(QString(), AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), m_previous, true, true);
    previousLayout->addWidget(m_previousText);
    previousLayout->addSpacing(AppSpacing::x3 - 1);
    previousLayout->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), m_previous));
    column->addWidget(m_previous);

    for (const auto field : allFields) {
        auto* box = new QWidget(m_column);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(AppSpacing::x2);
        const QString title = editorTitle(field);
        boxLayout->addWidget(WeeklyFeedbackText::label(title, AppUIFontSize::body, QFont::Medium, AppColor::textSecondary(), box));
        auto* editor = new WeeklyFeedbackGrowingTextEdit(placeholder(field), box);
        editor->setAccessibleName(title);
        editor->setObjectName(QStringLiteral("weekly-feedback-field-%1").arg(static_cast<int>(field)));
        boxLayout->addWidget(editor, 0, Qt::AlignLeft | Qt::AlignTop);
        m_fields[index(field)] = editor;
        m_drafts[index(field)] = storedText(m_store.shownWeeklyFeedback(), field);
        editor->setBoundText(m_drafts[index(field)]);
        connect(editor, &DailyReviewWritingTextEdit::textEdited, this,
            [this, field](const QString& text) { draftEdited(field, text); });
        column->addWidget(box);
    }

    m_planNextWeek = new PlanNextWeekButton(m_column);
    connect(m_planNextWeek, &QAbstractButton::clicked, this,
        [this] { m_store.planNextWeekFromFeedback(m_store.context().now(), m_store.context().calendar()); });
    column->addWidget(m_planNextWeek);
    DrawerPainting::setScrollContent(m_scroll, content);

    connect(&m_store, &WeekPlanStore::weeklyFeedbackChanged, this, &WeeklyFeedbackJudgmentEditor::storeJudgmentChanged);
    // A text whose save failed (an adopted suggestion too) shows as it waits, so writing on keeps it.
    connect(&m_store, &WeekPlanStore::pendingWeeklyFeedbackChanged, this, &WeeklyFeedbackJudgmentEditor::storeJudgmentChanged);
    connect(&m_store, &WeekPlanStore::previousWeeklyFeedbackChanged, this, &WeeklyFeedbackJudgmentEditor::refreshPrevious);
    connect(&m_store, &WeekPlanStore::weekPlanWeekKeyChanged, this, [this] {
        QPointer<WeeklyFeedbackJudgmentEditor> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->syncDrafts(std::nullopt);
        });
    });
    refreshPrevious();
    layoutFields();
}

WeeklyFeedbackGrowingTextEdit* WeeklyFeedbackJudgmentEditor::field(WeeklyFeedbackField field) const
{
    return m_fields[index(field)];
}

const QString& WeeklyFeedbackJudgmentEditor::draft(WeeklyFeedbackField field) const { return m_drafts[index(field)]; }

void WeeklyFeedbackJudgmentEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutFields();
}

void WeeklyFeedbackJudgmentEditor::layoutFields()
{
    m_fieldWidth = WeeklyFeedbackPresentation::judgmentFieldWidth(width());
    m_column->setFixedWidth(m_fieldWidth);
    for (const auto field : allFields)
        showDraft(field);
}

void WeeklyFeedbackJudgmentEditor::showDraft(WeeklyFeedbackField field)
{
    auto* editor = m_fields[index(field)];
    editor->setBoundText(m_drafts[index(field)]);
    editor->setFixedSize(m_fieldWidth, editor->fittingHeight(m_drafts[index(field)], m_fieldWidth));
}

void WeeklyFeedbackJudgmentEditor::draftEdited(WeeklyFeedbackField field, const QString& text)
{
    if (m_drafts[index(field)] == text)
        return;
    m_drafts[index(field)] = text;
    showDraft(field);
    handOver(field);
}

void WeeklyFeedbackJudgmentEditor::handOver(WeeklyFeedbackField field)
{
    // The store publishes a saved judgment, or the one that waits after a failed save, during
    // the call, and nothing when the text is the one it holds (a trailing blank typed); either
    // way the mark ends with the call.
    m_locallyEdited = field;
    m_store.setWeeklyFeedback(field, m_drafts[index(field)], m_store.context().now());
    m_locallyEdited.reset();
}

void WeeklyFeedbackJudgmentEditor::storeJudgmentChanged()
{
    const auto preserved = std::exchange(m_locallyEdited, std::nullopt);
    syncDrafts(preserved);
}

void WeeklyFeedbackJudgmentEditor::syncDrafts(std::optional<WeeklyFeedbackField> preserving)
{
    std::vector<WeeklyFeedbackField> changed;
    for (const auto field : allFields) {
        if (preserving == field)
            continue;
        const QString text = storedText(m_store.shownWeeklyFeedback(), field);
        if (m_drafts[index(field)] == text)
            continue;
        m_drafts[index(field)] = text;
        showDraft(field);
        changed.push_back(field);
    }
    if (changed.empty())
        return;
    // A draft set here is a change like a typed one; it goes to the store once, after this
    // synchronisation and outside the store's signal.
    QPointer<WeeklyFeedbackJudgmentEditor> self(this);
    QTimer::singleShot(0, this, [self, changed] {
        if (!self)
            return;
        for (const auto field : changed)
            self->handOver(field);
    });
}

void WeeklyFeedbackJudgmentEditor::refreshPrevious()
{
    const auto& previous = m_store.previousWeeklyFeedback();
    const bool shown = previous && previous->nextAdjustment;
    m_previousText->setText(shown ? *previous->nextAdjustment : QString());
    m_previous->setVisible(shown);
}
