#include "ui/weeklyfeedback/WeeklyFeedbackProjectReview.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/weeklyfeedback/WeeklyFeedbackPresentation.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/weeklyfeedback/WeeklyFeedbackControls.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <vector>

using namespace WeeklyFeedbackPresentation;

namespace {

// One action's row. A dropped action's symbol is painted here rather than shown by a child
// widget, so it stays out of the accessibility tree: the state text beside it says the same.
class ActionRow final : public QWidget {
public:
    ActionRow(QPixmap mark, QWidget* parent)
        : QWidget(parent)
        , m_mark(std::move(mark))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_mark.isNull())
            return;
        QPainter painter(this);
        const QSizeF size = m_mark.deviceIndependentSize();
        const QRectF box(0, 4, 24, 24);
        painter.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), m_mark);
    }

private:
    QPixmap m_mark;
};

// The whole header row is the button; its texts are laid out as children that let the mouse through.
class ReviewHeader final : public QAbstractButton {
public:
    ReviewHeader(const WeeklyFeedbackProjectReview::Content& content, const qreal* angle, QWidget* parent)
        : QAbstractButton(parent)
        , m_angle(angle)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(68);
        auto* row = new QHBoxLayout(this);
        // Room at the trailing edge for the chevron's 20-wide frame, x3 after the actual time.
        row->setContentsMargins(0, 0, AppSpacing::x3 + 20, 0);
        row->setSpacing(AppSpacing::x3);
        row->addWidget(new WeeklyFeedbackSwatch(WeeklyFeedbackSwatch::Shape::bar, content.color, { 4, 42 }, this));
        // Each column's two lines stand together, centred in the row, not spread over its height.
        auto* names = new QVBoxLayout;
        names->setSpacing(AppSpacing::x1);
        names->addStretch(1);
        auto* name = DrawerPainting::oneLineLabel(content.name, AppUIFontSize::body, QFont::DemiBold, AppColor::textSecondary(), this);
        name->setObjectName(QStringLiteral("weekly-feedback-review-name"));
        names->addWidget(name);
        auto* goal = DrawerPainting::oneLineLabel(goalText(content.context), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), this);
        goal->setObjectName(QStringLiteral("weekly-feedback-review-goal"));
        names->addWidget(goal);
        names->addStretch(1);
        row->addLayout(names, 1);
        // The row's spacing of 12 on both sides of a gap of at least 12.
        row->addSpacing(2 * AppSpacing::x3);
        auto* actual = new QVBoxLayout;
        actual->setSpacing(AppSpacing::x1);
        auto* duration = WeeklyFeedbackText::label(durationText(content.actualSeconds), AppUIFontSize::body, QFont::DemiBold,
            content.actualSeconds > 0 ? AppColor::textPrimary() : AppColor::textFaint(), this, false, false, true);
        duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        duration->setObjectName(QStringLiteral("weekly-feedback-review-actual"));
        auto* caption = WeeklyFeedbackText::label(QStringLiteral("Project Actual"), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setObjectName(QStringLiteral("weekly-feedback-review-actual-caption"));
        actual->addStretch(1);
        actual->addWidget(duration);
        actual->addWidget(caption);
        actual->addStretch(1);
        row->addLayout(actual);
        for (auto* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return { 300, 68 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paint(painter, this, QRectF(rect()), 4);
        // The chevron points right when folded and down when open.
        const QRectF frame(width() - 20, (height() - 28) / 2.0, 20, 28);
        const int side = 11;
        painter.translate(frame.center());
        painter.rotate(*m_angle);
        painter.drawPixmap(QRectF(-side / 2.0, -side / 2.0, side, side).toRect(),
            AppIcons::symbol(QStringLiteral("chevron.right"), AppColor::textFaint(), side, devicePixelRatioF()));
    }

private:
    const qreal* m_angle;
};

// How far below its top the first line of `text` in `font` sets its baseline: the fonts a line
// falls back to (a CJK font under Latin text) can set it lower than the font's own ascent.
qreal firstLineAscent(const QString& text, const QFont& font)
{
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text.section(QLatin1Char('\n'), 0, 0), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1.0e6);
    layout.endLayout();
    return line.ascent();
}

// Moves `label` down so its first baseline meets that of `text` in `font` whose top lies `top` down.
void alignFirstBaseline(QLabel* label, const QString& text, const QFont& font, int top)
{
    const qreal lift = top + firstLineAscent(text, font) - firstLineAscent(label->text(), label->font());
    label->setContentsMargins(0, std::max(0, int(std::lround(lift))), 0, 0);
}

QWidget* comparisonRow(const QString& label, const QString& value, const QString& trailing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    // The divider below lies along the row's bottom edge, inside its 8 points.
    line->setContentsMargins(0, AppSpacing::x2, 0, AppSpacing::x2 - 1);
    line->setSpacing(AppSpacing::x3);
    // The row stands on the value's first baseline.
    QLabel* shown = WeeklyFeedbackText::label(value, AppUIFontSize::meta, QFont::Medium, AppColor::textSecondary(), row, true);
    shown->setObjectName(QStringLiteral("weekly-feedback-comparison-value"));
    auto* name = WeeklyFeedbackText::label(label, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), row);
    name->setObjectName(QStringLiteral("weekly-feedback-comparison-label"));
    name->setFixedWidth(62);
    line->addWidget(name, 0, Qt::AlignTop);
    line->addWidget(shown, 1, Qt::AlignTop);
    std::vector<QLabel*> texts { name, shown };
    if (!trailing.isEmpty()) {
        // The row's spacing of 12 on both sides of a gap of at least 12.
        line->addSpacing(2 * AppSpacing::x3);
        QLabel* end = WeeklyFeedbackText::label(trailing, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), row, false, false, true);
        end->setObjectName(QStringLiteral("weekly-feedback-comparison-trailing"));
        line->addWidget(end, 0, Qt::AlignTop);
        texts.push_back(end);
    }
    qreal ascent = 0;
    for (QLabel* text : texts)
        ascent = std::max(ascent, firstLineAscent(text->text(), text->font()));
    for (QLabel* text : texts)
        text->setContentsMargins(0, int(std::lround(ascent - firstLineAscent(text->text(), text->font()))), 0, 0);
    column->addLayout(line);
    column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), row));
    return row;
}

// The details with the hairline 13 px in from the review's edge.
// An action's title that wraps onto as many lines as it needs and, for a completed action,
// is struck through in its own colour: the strike is drawn over each laid-out line, since a
// struck font would draw it in the text's colour.
class ActionTitle final : public QLabel {
public:
    ActionTitle(const QString& text, const QColor& color, std::optional<QColor> strike, QWidget* parent)
        : QLabel(parent)
        , m_color(color)
        , m_strike(std::move(strike))
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal));
        setWordWrap(true);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        return int(std::ceil(lay(layout, width))) + contentsMargins().top() + contentsMargins().bottom();
    }
    QSize sizeHint() const override
    {
        const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
        return { width, heightForWidth(width) };
    }
    QSize minimumSizeHint() const override { return { 0, int(std::ceil(QFontMetricsF(font()).lineSpacing())) }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        QTextLayout layout;
        lay(layout, area.width());
        painter.setPen(m_color);
        layout.draw(&painter, area.topLeft());
        if (!m_strike)
            return;
        const QFontMetricsF metrics(font());
        painter.setPen(QPen(*m_strike, std::max(1.0, metrics.lineWidth())));
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const double y = area.top() + line.y() + line.ascent() - metrics.strikeOutPos();
            painter.drawLine(QPointF(area.left() + line.x(), y), QPointF(area.left() + line.x() + line.naturalTextWidth(), y));
        }
    }

private:
    double lay(QTextLayout& layout, int width) const
    {
        layout.setText(text());
        layout.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const double available = std::max(1, width - contentsMargins().left() - contentsMargins().right());
        double y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(available);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }

    QColor m_color;
    std::optional<QColor> m_strike;
};

class ReviewDetails final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(AppSpacing::x3 + 1, 0, 1, height()), AppColor::borderSoft());
    }
};

// Where the details unfold: its height follows the fold's progress, as the rows below move
// with it, while the details keep their full height inside it and move down from its top edge.
class DetailsSlot final : public QWidget {
public:
    DetailsSlot(QWidget* details, QWidget* parent)
        : QWidget(parent)
        , m_details(details)
    {
        details->setParent(this);
    }

    void setProgress(qreal progress)
    {
        m_progress = progress;
        updateGeometry();
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::round(m_progress * fullHeight(width))); }
    QSize sizeHint() const override
    {
        const int width = m_details->sizeHint().width();
        return { width, heightForWidth(width) };
    }
    QSize minimumSizeHint() const override { return { m_details->minimumSizeHint().width(), 0 }; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    int fullHeight(int width) const
    {
        return m_details->hasHeightForWidth() ? m_details->heightForWidth(width) : m_details->sizeHint().height();
    }
    void place()
    {
        const int full = fullHeight(width());
        m_details->setGeometry(0, int(std::round(-(1 - m_progress) * full)), width(), full);
    }

    QWidget* m_details;
    qreal m_progress = 1;
};

} // namespace

WeeklyFeedbackProjectReview::WeeklyFeedbackProjectReview(Content content, bool expanded, std::function<void()> toggle,
    std::function<void(const QUuid&, ActionTodoState)> setState, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_expanded(expanded)
    , m_angle(expanded ? 90 : 0)
{
    setObjectName(QStringLiteral("weekly-feedback-review-") + m_content.context.projectID.toString(QUuid::WithoutBraces).toUpper());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new ReviewHeader(m_content, &m_angle, this);
    m_header->setAccessibleName(m_content.name);
    connect(m_header, &QAbstractButton::clicked, this, [toggle] { toggle(); });
    column->addWidget(m_header);

    m_details = new ReviewDetails(this);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(AppSpacing::x3 + AppSpacing::x4, 0, 28, AppSpacing::x3);
    details->setSpacing(0);
    details->addWidget(comparisonRow(QStringLiteral("上周目标"), goalText(m_content.context), QString(), m_details));
    details->addWidget(comparisonRow(QStringLiteral("时间参照"), timeReferenceText(m_content.context),
        QStringLiteral("实际 ") + durationText(m_content.actualSeconds), m_details));
    // The action list: its heading and rows x1 apart.
    auto* actions = new QVBoxLayout;
    actions->setSpacing(AppSpacing::x1);
    details->addLayout(actions);
    auto* heading = WeeklyFeedbackText::label(QStringLiteral("本周行动"), AppUIFontSize::micro, QFont::Medium, AppColor::textFaint(), m_details);
    heading->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x1);
    actions->addWidget(heading);
    if (m_content.actions.empty()) {
        auto* none = WeeklyFeedbackText::label(QStringLiteral("没有写下本周行动"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), m_details);
        none->setMinimumHeight(34);
        actions->addWidget(none);
    }
    for (const auto& todo : m_content.actions) {
        const TodoRow rowText = todoRow(todo);
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpacing::x2);
        QPixmap mark;
        if (rowText.target) {
            auto* box = new WeeklyFeedbackPlainButton(rowText.symbol, QString(),
                rowText.processed ? AppColor::textMuted() : m_content.color, DrawerPainting::font(13, QFont::Medium), m_details);
            box->setFixedSize(24, 24);
            box->setAccessibleName(rowText.accessibleName);
            box->setAccessibleDescription(rowText.stateText);
            box->setToolTip(rowText.tooltip);
            const QUuid id = todo.id;
            const ActionTodoState target = *rowText.target;
            connect(box, &QAbstractButton::clicked, this, [setState, id, target] { setState(id, target); });
            m_todoButtons[todo.id] = box;
            row->addWidget(box, 0, Qt::AlignTop);
        } else {
            mark = AppIcons::symbol(rowText.symbol, AppColor::textMuted(), 13, devicePixelRatioF());
            // The symbol's 24-point place: a blank item, so the title keeps the row's spacing after it.
            auto* place = new QWidget(m_details);
            place->setFixedSize(24, 24);
            place->setAttribute(Qt::WA_TransparentForMouseEvents);
            PaintedAccessibility::hide(place);
            row->addWidget(place, 0, Qt::AlignTop);
        }
        auto* title = new ActionTitle(todo.title, rowText.processed ? AppColor::textMuted() : AppColor::textSecondary(),
            rowText.struckThrough ? std::optional<QColor>(AppColor::textSecondary()) : std::nullopt, m_details);
        title->setObjectName(QStringLiteral("weekly-feedback-action-title"));
        // The row stands on the title's first baseline: its first line centred on the symbol.
        const int titleTop = std::max(0, (24 - title->fontMetrics().height()) / 2);
        title->setContentsMargins(0, titleTop, 0, 0);
        title->setMinimumHeight(24);
        row->addWidget(title, 1);
        // The row's spacing of 8 on both sides of a gap of at least 8.
        row->addSpacing(2 * AppSpacing::x2);
        QLabel* state = WeeklyFeedbackText::label(rowText.stateText, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), m_details);
        state->setObjectName(QStringLiteral("weekly-feedback-action-state"));
        alignFirstBaseline(state, todo.title, title->font(), titleTop);
        row->addWidget(state, 0, Qt::AlignTop);
        auto* holder = new ActionRow(mark, m_details);
        holder->setMinimumHeight(32);
        holder->setLayout(row);
        row->setContentsMargins(0, 4, 0, 4);
        actions->addWidget(holder);
    }
    m_slot = new DetailsSlot(m_details, this);
    column->addWidget(m_slot);
    applyProgress(expanded ? 1 : 0);
    updateAccessibility();
}

QAbstractButton* WeeklyFeedbackProjectReview::todoButton(const QUuid& todoID) const
{
    const auto found = m_todoButtons.find(todoID);
    return found == m_todoButtons.end() ? nullptr : found->second;
}

void WeeklyFeedbackProjectReview::applyProgress(qreal progress)
{
    m_angle = 90 * progress;
    // The details fade in as they move down from the top edge, and out as they move back.
    if (progress > 0 && progress < 1) {
        if (!m_fade) {
            m_fade = new QGraphicsOpacityEffect(m_details);
            m_details->setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(progress);
    } else if (m_fade) {
        m_details->setGraphicsEffect(nullptr); // deletes the effect
    }
    m_slot->setVisible(progress > 0);
    m_details->setVisible(progress > 0);
    static_cast<DetailsSlot*>(m_slot)->setProgress(progress);
    m_header->update();
}

void WeeklyFeedbackProjectReview::setExpanded(bool expanded, bool animated)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    updateAccessibility();
    if (m_animation)
        m_animation->stop();
    const qreal from = m_angle / 90;
    const qreal to = expanded ? 1 : 0;
    if (!animated || ReducedMotion::isReduced()) {
        applyProgress(to);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(160);
    animation->setEasingCurve(WeeklyFeedbackMotion::easeOut());
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { applyProgress(value.toReal()); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void WeeklyFeedbackProjectReview::updateAccessibility()
{
    m_header->setAccessibleDescription(reviewAccessibilityValue(
        m_content.context, m_content.actualSeconds, m_content.actions.size(), m_expanded));
    // The hint is for assistive technology (its help text); the header shows no tooltip.
    m_header->setWhatsThis(reviewAccessibilityHint(m_expanded));
}

void WeeklyFeedbackProjectReview::paintEvent(QPaintEvent*)
{
    // The review's divider lies over its bottom edge, inside its own height.
    QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
}
