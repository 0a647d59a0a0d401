#include "ui/drawer/SavedReviewViews.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSymbol.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The trace's first line: headline, flexible space and a chevron, all one click target.
class TraceHeadline : public QAbstractButton {
public:
    TraceHeadline(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(AppSpacing::x2);
        QLabel* label = DrawerPainting::label(text, AppUIFontSize::meta, QFont::DemiBold, AppColor::textSecondary(), this);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        // The painted chevron's 10, and the row's spacing on both sides of the flexible space before it.
        row->addSpacing(10 + AppSpacing::x2 + AppSpacing::x2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const qreal side = 10;
        DrawerSymbol::paint(painter, QStringLiteral("chevron.down"),
            QRectF(width() - side, height() / 2.0 - side / 2, side, side), AppColor::textMuted());
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    }
};

QLabel* wrapped(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    QLabel* label = DrawerPainting::label(text, size, weight, color, parent);
    label->setWordWrap(true);
    // Its height follows the width it is given, so a text that fits one line takes one.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

// A titled block: a faint title over its content column.
QWidget* group(const QString& title, const std::vector<QWidget*>& content, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x1);
    column->addWidget(DrawerPainting::label(title, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), block));
    for (QWidget* w : content) {
        w->setParent(block);
        column->addWidget(w);
    }
    return block;
}

class Badge : public QLabel {
public:
    explicit Badge(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(QStringLiteral("首先继续"));
        setFont(DrawerPainting::font(AppUIFontSize::micro, QFont::Medium));
        DrawerPainting::setLabelColor(this, AppColor::textMuted());
        setContentsMargins(AppSpacing::x2, 2, AppSpacing::x2, 2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::pill, AppColor::tint3());
        painter.end();
        QLabel::paintEvent(event);
    }
};

using Kind = DailyHandoffReturnProjection::TodoLine::CanonicalState::Kind;

QWidget* todoLine(const DailyHandoffReturnProjection::TodoLine& line, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::x2);
    if (line.isPrimary)
        layout->addWidget(new Badge(row));
    if (line.state.kind == Kind::missing) {
        layout->addWidget(wrapped(QStringLiteral("这个 Todo 已不可用"), AppUIFontSize::meta, QFont::Normal,
            AppColor::textFaint(), row), 1);
        return row;
    }
    const QColor titleColor = line.state.kind == Kind::open ? AppColor::textPrimary() : AppColor::textSecondary();
    QLabel* title = wrapped(line.title.value_or(QString()), AppUIFontSize::meta, QFont::Normal, titleColor, row);
    // As wide as the title needs, so the suffix follows it rather than the row's far edge.
    QSizePolicy titlePolicy = title->sizePolicy();
    titlePolicy.setHorizontalPolicy(QSizePolicy::Maximum);
    title->setSizePolicy(titlePolicy);
    layout->addWidget(title);
    const QString suffix = SavedReviewSection::lineSuffix(line);
    if (!suffix.isEmpty())
        layout->addWidget(DrawerPainting::label(suffix, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), row));
    layout->addStretch(1);
    return row;
}

class LinkButton : public QAbstractButton {
public:
    LinkButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
    }
    // The label alone: the keyboard's ring lies outside it.
    QSize sizeHint() const override { return { fontMetrics().horizontalAdvance(text()), fontMetrics().height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(AppColor::textSecondary());
        painter.drawText(rect(), Qt::AlignCenter, text());
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    }
};

} // namespace

ReturnTraceRow::ReturnTraceRow(
    const QString& summaryText, const QString& progressText, std::function<void()> reopen, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, AppSpacing::x4);
    column->setSpacing(AppSpacing::x2);
    m_headline = new TraceHeadline(summaryText, this);
    m_headline->setObjectName(QStringLiteral("returnTraceHeadline"));
    connect(m_headline, &QAbstractButton::clicked, this, [reopen] {
        if (reopen)
            reopen();
    });
    column->addWidget(m_headline);
    // At most two lines, the second cut at its end; a label squeezed to two lines would show
    // the middle of the text instead.
    auto* progress = new ClampedTextLabel(progressText, DrawerPainting::font(AppUIFontSize::caption, QFont::Normal),
        AppColor::textMuted(), 2, ClampedTextLabel::Elide::end, 0, this);
    progress->setObjectName(QStringLiteral("returnTraceProgress"));
    column->addWidget(progress);
}

void ReturnTraceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
}

QString SavedReviewSection::lineSuffix(const DailyHandoffReturnProjection::TodoLine& line)
{
    switch (line.state.kind) {
    case Kind::completed:
        return QStringLiteral("已完成");
    case Kind::dropped:
        return QStringLiteral("不再处理");
    case Kind::moved:
        return QStringLiteral("已移到 ") + line.state.movedTo;
    case Kind::open:
    case Kind::missing:
        return {};
    }
    return {};
}

SavedReviewSection::SavedReviewSection(
    const DailyHandoffReturnProjection& projection, const QString& saveTimeText, std::function<void()> openSources,
    QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppSpacing::x4, 0, AppSpacing::x4);
    column->setSpacing(AppSpacing::x3);

    auto* header = new QHBoxLayout();
    header->addWidget(DrawerPainting::label(QStringLiteral("这天留下"), AppUIFontSize::caption, QFont::Medium,
        AppColor::textMuted(), this));
    // The row takes the column's 12, on both sides of its flexible space (a spacer takes none of its own).
    header->addSpacing(AppSpacing::x3);
    header->addStretch(1);
    header->addWidget(DrawerPainting::label(saveTimeText + QStringLiteral(" 保存"), AppUIFontSize::micro, QFont::Normal,
        AppColor::textFaint(), this));
    column->addLayout(header);

    const auto& decision = projection.review.progressDecision;
    QLabel* progress = nullptr;
    switch (decision.kind) {
    case DailyProgressDecision::Kind::text:
        progress = wrapped(decision.text, AppUIFontSize::meta, QFont::Normal, AppColor::textPrimary(), nullptr);
        break;
    case DailyProgressDecision::Kind::noClearProgress:
        progress = wrapped(QStringLiteral("这天没有明确推进。"), AppUIFontSize::meta, QFont::Normal,
            AppColor::textSecondary(), nullptr);
        break;
    case DailyProgressDecision::Kind::notProvided:
        progress = wrapped(QStringLiteral("这天没有填写判断。"), AppUIFontSize::meta, QFont::Normal,
            AppColor::textFaint(), nullptr);
        break;
    }
    column->addWidget(group(QStringLiteral("这天真正推进了什么"), { progress }, this));

    const auto& signal = projection.review.signalText;
    QLabel* signalLabel = signal && !signal->isEmpty()
        ? wrapped(*signal, AppUIFontSize::meta, QFont::Normal, AppColor::textPrimary(), nullptr)
        : wrapped(QStringLiteral("没有留下信号"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), nullptr);
    column->addWidget(group(QStringLiteral("值得留下的信号"), { signalLabel }, this));

    std::vector<QWidget*> lines;
    if (projection.primaryLine)
        lines.push_back(todoLine(*projection.primaryLine, nullptr));
    else
        lines.push_back(wrapped(QStringLiteral("第二天暂不留待办"), AppUIFontSize::meta, QFont::Normal,
            AppColor::textSecondary(), nullptr));
    for (const auto& line : projection.additionalLines)
        lines.push_back(todoLine(line, nullptr));
    column->addWidget(group(QStringLiteral("第二天从这里继续"), lines, this));

    auto* footer = new QHBoxLayout();
    footer->addWidget(DrawerPainting::label(QString::number(projection.sourceCount) + QStringLiteral(" 条事实来源"),
        AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), this));
    footer->addSpacing(AppSpacing::x3);
    footer->addStretch(1);
    if (projection.sourceCount >= 1) {
        m_locate = new LinkButton(QStringLiteral("在时间流中定位"), this);
        m_locate->setObjectName(QStringLiteral("locateSources"));
        connect(m_locate, &QAbstractButton::clicked, this, [openSources] {
            if (openSources)
                openSources();
        });
        footer->addWidget(m_locate);
    }
    column->addLayout(footer);
}

QStringList SavedReviewSection::texts() const
{
    QStringList out;
    for (const QLabel* label : findChildren<QLabel*>())
        out << label->text();
    if (m_locate)
        out << m_locate->text();
    return out;
}

void SavedReviewSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), AppColor::borderSoft());
}
