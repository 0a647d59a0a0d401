#include "ui/onboarding/OnboardingStoryView.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/controls/FocusRingOverlay.h"
#include "ui/onboarding/OnboardingMovieView.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace OnboardingBackdrop {

std::pair<qreal, qreal> strokeWidths(qreal width)
{
    return { std::max(width * 0.14, 96.0), std::max(width * 0.055, 38.0) };
}

void paint(QPainter& painter, const QSize& size, QImage& cache)
{
    painter.fillRect(QRect(QPoint(), size), AppColor::canvas());
    QLinearGradient tint(0, 0, size.width(), size.height());
    tint.setColorAt(0, AppColor::tint3());
    tint.setColorAt(0.5, QColor(255, 255, 255, 0));
    tint.setColorAt(1, AppColor::tint2());
    painter.fillRect(QRect(QPoint(), size), tint);
    // The curves are blurred at a quarter of the resolution (a blur this wide loses nothing
    // there), with room around the backdrop for what the blur carries in from beyond its edges.
    constexpr int factor = 4;
    constexpr qreal flowBlur = 42;
    constexpr qreal threadBlur = 28;
    // A blur of radius r reaches about 1.5 r.
    const int pad = int(std::ceil(1.5 * flowBlur / factor)) + 1;
    const QSize small((size.width() + factor - 1) / factor + 2 * pad, (size.height() + factor - 1) / factor + 2 * pad);
    if (cache.size() != small) {
        const qreal w = qreal(size.width()) / factor;
        const qreal h = qreal(size.height()) / factor;
        const auto [flowWidth, threadWidth] = strokeWidths(size.width());
        auto muted = [](qreal a) {
            QColor c = AppColor::temporalSignalMuted();
            c.setAlphaF(a);
            return c;
        };
        auto signal = [](qreal a) {
            QColor c = AppColor::temporalSignal();
            c.setAlphaF(a);
            return c;
        };
        // One curve stroked on a layer of its own, blurred by its radius.
        const auto layer = [&](const QPainterPath& path, const QPen& pen, qreal blur) {
            QImage image(small, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(pad, pad);
                p.setPen(pen);
                p.drawPath(path);
            }
            BlurredShadow::blurImage(image, blur / factor);
            return image;
        };
        QPainterPath flow(QPointF(0.20 * w, 1.08 * h));
        flow.cubicTo(QPointF(0.34 * w, 0.78 * h), QPointF(0.61 * w, 0.88 * h), QPointF(0.86 * w, 0.20 * h));
        QLinearGradient flowColour(0, h, w, 0);
        QColor teal = AppColor::projectTeal();
        teal.setAlphaF(0.10);
        flowColour.setColorAt(0, muted(0));
        flowColour.setColorAt(0.25, muted(0.18));
        flowColour.setColorAt(0.5, signal(0.24));
        flowColour.setColorAt(0.75, teal);
        flowColour.setColorAt(1, signal(0));
        const QImage flowLayer = layer(flow,
            QPen(QBrush(flowColour), flowWidth / factor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), flowBlur);
        QPainterPath thread(QPointF(0.31 * w, 1.03 * h));
        thread.cubicTo(QPointF(0.42 * w, 0.70 * h), QPointF(0.72 * w, 0.80 * h), QPointF(0.91 * w, 0.12 * h));
        const QImage threadLayer = layer(thread,
            QPen(muted(0.11), threadWidth / factor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), threadBlur);
        cache = QImage(small, QImage::Format_ARGB32_Premultiplied);
        cache.fill(Qt::transparent);
        QPainter p(&cache);
        p.setOpacity(0.34);
        p.drawImage(0, 0, flowLayer);
        p.setOpacity(0.36);
        p.drawImage(0, 0, threadLayer);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(-pad * factor, -pad * factor, small.width() * factor, small.height() * factor), cache);
    painter.restore();
}

} // namespace OnboardingBackdrop

namespace {

constexpr int descriptionLineSpacing = 4;

// The description laid out at `width`, its lines `descriptionLineSpacing` apart; its height.
qreal layOutDescription(QTextLayout& layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (y > 0)
            y += descriptionLineSpacing;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

class StageRow : public QAbstractButton {
public:
    StageRow(OnboardingStoryStage stage, QWidget* parent)
        : QAbstractButton(parent)
        , m_stage(stage)
    {
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(OnboardingModel::stageTitle(stage));
        setAccessibleName(OnboardingModel::stageAccessibleName(stage));
    }
    // With `animated`, the row's colours move to their new state over the selection's 0.2 s.
    void setCurrent(bool current, bool animated)
    {
        const bool changed = current != m_current;
        m_current = current;
        setAccessibleDescription(current ? QStringLiteral("当前") : QString());
        const double target = current ? 1.0 : 0.0;
        if (!animated || !changed) {
            if (m_shift)
                m_shift->stop();
            m_level = target;
            update();
            return;
        }
        if (!m_shift) {
            m_shift = new QVariantAnimation(this);
            m_shift->setDuration(200);
            m_shift->setEasingCurve(OnboardingMotion::easeOut());
            connect(m_shift, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                m_level = value.toDouble();
                update();
            });
        }
        m_shift->stop();
        m_shift->setStartValue(m_level);
        m_shift->setEndValue(target);
        m_shift->start();
    }
    bool isCurrent() const { return m_current; }
    int heightForWidth(int width) const override
    {
        const QFontMetrics title(ShellPainting::font(18, QFont::DemiBold));
        QTextLayout description(OnboardingModel::stageDescription(m_stage), ShellPainting::font(13), this);
        const qreal lines = layOutDescription(description, std::max(1, width - 32));
        return title.height() + 10 + int(std::ceil(lines));
    }
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override { return { 240, heightForWidth(240) }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(ShellPainting::font(12, QFont::Medium, true));
        painter.setPen(mix(AppColor::textFaint(), AppColor::temporalSignal()));
        painter.drawText(QRect(0, 0, 20, 24), Qt::AlignCenter, QString::number(int(m_stage) + 1));
        const QFont titleFont = ShellPainting::font(18, QFont::DemiBold);
        const int titleHeight = QFontMetrics(titleFont).height();
        painter.setFont(titleFont);
        painter.setPen(mix(AppColor::textMuted(), AppColor::textPrimary()));
        painter.drawText(QRect(32, 0, width() - 32, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            OnboardingModel::stageTitle(m_stage));
        painter.setPen(mix(AppColor::textFaint(), AppColor::textSecondary()));
        QTextLayout description(OnboardingModel::stageDescription(m_stage), ShellPainting::font(13), this);
        layOutDescription(description, std::max(1, width() - 32));
        description.draw(&painter, QPointF(32, titleHeight + 10));
        // The focus ring is drawn around the row, outside it (FocusRingOverlay).
    }

private:
    // The colour between the other rows' and the current row's, by how current the row is now.
    QColor mix(const QColor& other, const QColor& current) const
    {
        const auto at = [this](float a, float b) { return a + (b - a) * float(m_level); };
        return QColor::fromRgbF(at(other.redF(), current.redF()), at(other.greenF(), current.greenF()),
            at(other.blueF(), current.blueF()), at(other.alphaF(), current.alphaF()));
    }

    OnboardingStoryStage m_stage;
    bool m_current = false;
    double m_level = 0;
    QVariantAnimation* m_shift = nullptr;
};

} // namespace

OnboardingStoryView::OnboardingStoryView(
    OnboardingStoryStage& stage, std::function<void()> onBack, std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent)
    , m_stage(stage)
    , m_onBack(std::move(onBack))
    , m_onContinue(std::move(onContinue))
{
    for (const OnboardingStoryStage each : OnboardingModel::allStages) {
        auto* row = new StageRow(each, this);
        FocusRingOverlay::attach(row);
        connect(row, &QAbstractButton::clicked, this, [this, each] { select(each); });
        m_rows[each] = row;
    }
    m_back = new OnboardingButton(QStringLiteral("返回"), OnboardingButton::Kind::secondary, this);
    m_continue = new OnboardingButton(QString(), OnboardingButton::Kind::primary, this);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (const auto previous = OnboardingModel::previousStage(m_stage))
            select(*previous);
        else if (m_onBack)
            m_onBack();
    });
    connect(m_continue, &QAbstractButton::clicked, this, [this] {
        if (m_stage == OnboardingStoryStage::nextChoice) {
            if (m_onContinue)
                m_onContinue();
            return;
        }
        select(OnboardingStoryStage(int(m_stage) + 1));
    });
    showStage(false);
}

OnboardingMovieView* OnboardingStoryView::movie() const
{
    return m_movie;
}

QAbstractButton* OnboardingStoryView::backButton() const
{
    return m_back;
}

QAbstractButton* OnboardingStoryView::continueButton() const
{
    return m_continue;
}

QAbstractButton* OnboardingStoryView::stageRow(OnboardingStoryStage stage) const
{
    return m_rows.at(stage);
}

void OnboardingStoryView::select(OnboardingStoryStage stage)
{
    if (stage == m_stage && m_movie)
        return;
    m_stage = stage;
    showStage(!ReducedMotion::isReduced());
}

void OnboardingStoryView::showStage(bool animated)
{
    for (auto& [each, row] : m_rows)
        static_cast<StageRow*>(row)->setCurrent(each == m_stage, animated);
    m_continue->setText(OnboardingModel::continueTitle(m_stage));
    m_continue->setAccessibleName(m_continue->text());
    setAccessibleName(OnboardingModel::storyAccessibleName(m_stage));
    // One movie view, and one player, for every stage: a stage switch changes its source.
    const auto file = OnboardingResources::file(OnboardingModel::movieName(m_stage), QStringLiteral("mp4"));
    if (animated && m_movie && m_movie->isVisible())
        fadeOutLeavingMovie();
    if (m_movie)
        m_movie->setStage(m_stage, file);
    else
        m_movie = new OnboardingMovieView(m_stage, file, this);
    if (animated) {
        auto* effect = new QGraphicsOpacityEffect(m_movie);
        effect->setOpacity(0);
        m_movie->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", m_movie);
        fade->setDuration(200);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(OnboardingMotion::easeOut());
        QPointer<OnboardingMovieView> movie = m_movie;
        connect(fade, &QPropertyAnimation::finished, m_movie, [movie] {
            if (movie)
                movie->setGraphicsEffect(nullptr);
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    relayout();
    if (isVisible())
        m_movie->show();
}

void OnboardingStoryView::fadeOutLeavingMovie()
{
    // The stage's movie is exchanged by a fade both ways: the leaving one's last picture fades
    // out over the new one as that fades in.
    auto* leaving = new QLabel(this);
    leaving->setObjectName(QStringLiteral("leavingMovie"));
    leaving->setPixmap(m_movie->grab());
    leaving->setGeometry(m_movie->geometry());
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving->setAccessibleName(QString());
    auto* effect = new QGraphicsOpacityEffect(leaving);
    effect->setOpacity(1);
    leaving->setGraphicsEffect(effect);
    leaving->show();
    leaving->raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", leaving);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(OnboardingMotion::easeOut());
    connect(fade, &QPropertyAnimation::finished, leaving, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void OnboardingStoryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OnboardingStoryView::relayout()
{
    const auto layout = OnboardingModel::storyLayout(QSizeF(size()));
    const int movieWidth = std::max(0, int(layout.movieWidth));
    const int columnHeight = std::max(0, int(layout.columnHeight));
    const int stackWidth = movieWidth + 272;
    const int stackHeight = columnHeight + 24 + 34;
    const int left = (width() - stackWidth) / 2;
    const int top = (height() - stackHeight) / 2;
    int rowsHeight = 0;
    for (auto& [each, row] : m_rows)
        rowsHeight += row->heightForWidth(240);
    rowsHeight += 2 * 24;
    int y = top + (columnHeight - rowsHeight) / 2;
    for (auto& [each, row] : m_rows) {
        const int h = row->heightForWidth(240);
        row->setGeometry(left, y, 240, h);
        y += h + 24;
    }
    if (m_movie)
        m_movie->setGeometry(left + 240 + 32, top, movieWidth, columnHeight);
    const int buttonsY = top + columnHeight + 24;
    m_back->setGeometry(QRect(QPoint(left, buttonsY), m_back->sizeHint()));
    const QSize continueSize = m_continue->sizeHint();
    m_continue->setGeometry(QRect(QPoint(left + stackWidth - continueSize.width(), buttonsY), continueSize));
}
