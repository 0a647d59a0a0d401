#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/ProjectAllocationPresentation.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

SemanticAssignmentPill* makeFace(const std::optional<QString>& value, const std::optional<ThemeColorToken>& token,
    QWidget* parent)
{
    auto* face = new SemanticAssignmentPill(QStringLiteral("添加 Project"), QStringLiteral("cube"), false, parent);
    face->setValue(value, token);
    face->setToolTip(ProjectAllocationPresentation::buttonToolTip(value));
    return face;
}

// Shows the sheet inside the window of `owner` and returns it; it is deleted once closed.
TimeBlockProjectAllocationModal* openSheet(QWidget* owner, const TimeBlock& block, const std::vector<Theme>& themes,
    const std::vector<ProjectAffinityRecommendation>& recommendations, ProjectAllocationModalModel::Callbacks callbacks)
{
    auto* sheet = new TimeBlockProjectAllocationModal(block, themes, recommendations, std::move(callbacks));
    // Inside the window, over its scrim; the sheet paints its own panel.
    WindowSheetHost::Options options;
    options.drawsCard = false;
    WindowSheetHost::present(owner, sheet, options);
    return sheet;
}

class RecommendationHint : public QAbstractButton, public OutlinedControl {
public:
    RecommendationHint(const Theme& theme, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(AppColor::projectColor(theme.colorToken))
    {
        setText(QStringLiteral("建议：") + theme.name);
        setToolTip(QStringLiteral("采用建议 Project：") + theme.name);
        setAccessibleName(text());
        setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        return { AppSpacing::x3 * 2 + 3 + AppSpacing::x2 + DrawerPainting::textWidth(font(), text()), 30 };
    }

protected:
    void paintOutlinedShape(QPainter& painter) const override
    {
        QColor outline = m_color;
        outline.setAlphaF(0.45f);
        DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::tint2(), outline);
    }
    void paintEvent(QPaintEvent*) override
    {
        keepOutlineBehind(this);
        QPainter painter(this);
        const QRectF bounds = QRectF(rect());
        paintOutlinedShape(painter);
        FocusRing::paint(painter, this, bounds, AppRadius::small);
        DrawerPainting::roundedRect(painter, QRectF(AppSpacing::x3, bounds.center().y() - 8, 3, 16), 1, m_color);
        const qreal x = AppSpacing::x3 + 3 + AppSpacing::x2;
        const QRectF textRect(x, 0, bounds.width() - x - AppSpacing::x3, bounds.height());
        painter.setFont(font());
        painter.setPen(AppColor::textPrimary());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(textRect.width())));
    }

private:
    QColor m_color;
};

} // namespace

TimeBlockProjectAllocationButton::TimeBlockProjectAllocationButton(TimeBlock block, std::vector<Theme> themes,
    std::vector<ProjectAffinityRecommendation> recommendations, ProjectAllocationConfirm onConfirm,
    ProjectCreate onCreate, QWidget* parent)
    : QWidget(parent)
    , m_block(std::move(block))
    , m_themes(std::move(themes))
    , m_recommendations(std::move(recommendations))
    , m_onConfirm(std::move(onConfirm))
    , m_onCreate(std::move(onCreate))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<ThemeColorToken> token
        = m_block.theme ? std::optional(m_block.theme->colorToken) : std::nullopt;
    m_face = makeFace(ProjectAllocationPresentation::settledValueText(m_block), token, this);
    layout->addWidget(m_face);
    connect(m_face, &QAbstractButton::clicked, this, &TimeBlockProjectAllocationButton::present);
}

TimeBlockProjectAllocationButton::~TimeBlockProjectAllocationButton()
{
    dismiss();
}

void TimeBlockProjectAllocationButton::present()
{
    if (m_sheet)
        return;
    ProjectAllocationModalModel::Callbacks callbacks;
    callbacks.onConfirm = [self = QPointer(this), confirm = m_onConfirm](
                              std::optional<QUuid> primary, std::optional<QUuid> secondary, double fraction) {
        // The owner may rebuild (and delete) this button in answer, so close first and call last.
        if (self) {
            self->dismiss();
            Q_EMIT self->sheetClosed();
        }
        if (confirm)
            confirm(primary, secondary, fraction);
    };
    callbacks.onCreate = m_onCreate;
    callbacks.close = [self = QPointer(this)] {
        if (self) {
            self->dismiss();
            Q_EMIT self->sheetClosed();
        }
    };
    m_sheet = openSheet(this, m_block, m_themes, m_recommendations, std::move(callbacks));
}

void TimeBlockProjectAllocationButton::dismiss()
{
    if (m_sheet)
        m_sheet->closeSheet();
    m_sheet = nullptr;
}

PendingTimeBlockProjectAllocationButton::PendingTimeBlockProjectAllocationButton(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::x2);
    if (m_inputs.hintedTheme) {
        m_hint = new RecommendationHint(*m_inputs.hintedTheme, this);
        layout->addWidget(m_hint, 0, Qt::AlignLeft);
        connect(m_hint, &QAbstractButton::clicked, this, [this] {
            if (m_inputs.onAdoptRecommendation)
                m_inputs.onAdoptRecommendation(*m_inputs.hintedTheme);
        });
    }
    const auto primary = ProjectAllocationPresentation::themeNamed(m_inputs.primaryThemeName, m_inputs.themes);
    const std::optional<ThemeColorToken> token = primary ? std::optional(primary->colorToken) : std::nullopt;
    m_face = makeFace(ProjectAllocationPresentation::pendingValueText(m_inputs.primaryThemeName,
                          m_inputs.secondaryThemeName, m_inputs.primaryFraction, m_inputs.themes),
        token, this);
    layout->addWidget(m_face, 0, Qt::AlignLeft);
    connect(m_face, &QAbstractButton::clicked, this, &PendingTimeBlockProjectAllocationButton::present);
}

PendingTimeBlockProjectAllocationButton::~PendingTimeBlockProjectAllocationButton()
{
    dismiss();
}

TimeBlock PendingTimeBlockProjectAllocationButton::draftBlock() const
{
    return ProjectAllocationPresentation::pendingDraftBlock(m_inputs.block, m_inputs.primaryThemeName,
        m_inputs.secondaryThemeName, m_inputs.primaryFraction, m_inputs.themes);
}

void PendingTimeBlockProjectAllocationButton::present()
{
    if (m_sheet)
        return;
    ProjectAllocationModalModel::Callbacks callbacks;
    callbacks.onConfirm = [self = QPointer(this), confirm = m_inputs.onConfirm](
                              std::optional<QUuid> primary, std::optional<QUuid> secondary, double fraction) {
        if (self) {
            self->dismiss();
            Q_EMIT self->sheetClosed();
        }
        if (confirm)
            confirm(primary, secondary, fraction);
    };
    callbacks.onCreate = m_inputs.onCreate;
    callbacks.close = [self = QPointer(this)] {
        if (self) {
            self->dismiss();
            Q_EMIT self->sheetClosed();
        }
    };
    callbacks.onExplicitPrimaryDecision = m_inputs.onExplicitPrimaryDecision;
    m_sheet = openSheet(this, draftBlock(), m_inputs.themes, m_inputs.recommendations, std::move(callbacks));
}

void PendingTimeBlockProjectAllocationButton::dismiss()
{
    if (m_sheet)
        m_sheet->closeSheet();
    m_sheet = nullptr;
}
