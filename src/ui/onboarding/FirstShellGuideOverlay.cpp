#include "ui/onboarding/FirstShellGuideOverlay.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/controls/OutlinedControl.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/SpacedPlainText.h"
#include "ui/icons/AppIcons.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/controls/ButtonReturnKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

QColor alpha(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QLabel* label(int size, QFont::Weight weight, const QColor& color, QWidget* parent, bool monospace = false)
{
    auto* text = new QLabel(parent);
    text->setTextFormat(Qt::PlainText);
    text->setFont(ShellPainting::font(size, weight, monospace));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    return text;
}

// A soft shadow of a rounded rectangle, of the given shadow radius.
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal shadowRadius, QPointF offset)
{
    BlurredShadow::paintRounded(painter, rect, radius, BlurredShadow::Look { color, shadowRadius, offset });
}

// `text` wrapped to `width`, at most `maxLines` lines, the last one cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int end = 0;
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (end < text.size() && !lines.isEmpty()) {
        const int lastStart = end - int(lines.last().size());
        lines.last() = QFontMetricsF(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
    }
    return lines;
}

class GuideCard : public QWidget, public OutlinedControl {
public:
    GuideCard(const std::optional<QImage>& portrait, QWidget* parent)
        : QWidget(parent)
        , m_portrait(portrait)
    {
    }
    void paintOutlinedShape(QPainter& painter) const override
    {
        ShellPainting::strokeRounded(painter, QRectF(rect()), 12, AppColor::border());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        keepOutlineBehind(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame = QRectF(rect());
        ShellPainting::fillRounded(painter, frame, 12, AppColor::raisedSurface());
        if (m_portrait) {
            const QRectF slot(width() - 188, 0, 188, height());
            QPainterPath clip;
            clip.addRoundedRect(frame, 12, 12);
            painter.save();
            painter.setClipPath(clip);
            painter.setClipRect(slot, Qt::IntersectClip);
            QSizeF fitted = QSizeF(m_portrait->size()).scaled(slot.size(), Qt::KeepAspectRatio) * 1.08;
            const QRectF target(slot.center().x() - fitted.width() / 2, slot.bottom() - fitted.height(), fitted.width(),
                fitted.height());
            painter.drawImage(target, *m_portrait);
            painter.restore();
        }
        paintOutlinedShape(painter);
    }

private:
    std::optional<QImage> m_portrait;
};

} // namespace

FirstShellGuideOverlay::FirstShellGuideOverlay(std::optional<QImage> portrait, QWidget* parent)
    : QWidget(parent)
    , m_portrait(std::move(portrait))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_card = new GuideCard(m_portrait, this);
    m_card->resize(FirstShellGuideLayout::cardSize.toSize());
    auto* column = new QVBoxLayout(m_card);
    // A text column 360 wide with its 24 leading pad (336 inside), the portrait's 188 beside it.
    column->setContentsMargins(24, 24, 188, 24);
    column->setSpacing(16);
    // The text column stands at the card's bottom, its own height (a spacer takes no spacing).
    column->addStretch(1);
    m_progress = label(11, QFont::DemiBold, AppColor::textMuted(), m_card, true);
    column->addWidget(m_progress);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title = label(17, QFont::DemiBold, AppColor::textPrimary(), m_card);
    m_detail = label(13, QFont::Normal, AppColor::textSecondary(), m_card);
    m_detail->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    column->addLayout(texts);
    m_button = new OnboardingButton(QString(), OnboardingButton::Kind::filled, m_card);
    m_button->setFilledLook(AppColor::action(), AppColor::onAction(), 40, 20, 13);
    m_button->setShowsPress(false); // drawn plainly: no look of its own while pressed
    m_button->setDefaultAction(true);
    // Return is the guide's action, whatever has the keyboard (keyPressEvent).
    ButtonReturnKey::keepFor(this);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &QAbstractButton::clicked, this, &FirstShellGuideOverlay::actionTriggered);
    // While it shows, nothing under the dimming holds the keyboard: the window's activation
    // or a page handing over its focus after the guide came on screen gives it back here.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !isVisible() || now->window() != window() || m_card->isAncestorOf(now))
            return;
        QTimer::singleShot(0, this, [this] {
            QWidget* focused = QApplication::focusWidget();
            if (isVisible() && focused && focused->window() == window() && !m_card->isAncestorOf(focused))
                m_button->setFocus(Qt::OtherFocusReason);
        });
    });
}

void FirstShellGuideOverlay::setPresentation(
    const FirstShellGuidePresentation& presentation, const QString& detail, bool animated)
{
    const bool stepChanged = m_presentation && m_presentation->step != presentation.step;
    const QPointF from = m_card->geometry().center();
    m_presentation = presentation;
    m_progress->setText(presentation.progressText);
    m_title->setText(presentation.title);
    setSpacedPlainText(m_detail, detail, 3);
    m_button->setText(presentation.actionTitle);
    m_button->setAccessibleName(presentation.actionTitle);
    m_button->updateGeometry();
    m_button->adjustSize();
    setAccessibleName(FirstShellGuideLayout::accessibleName(presentation));
    const qreal targetSpotlight = presentation.step == FirstShellGuideStep::gettingStarted ? 1 : 0;
    if (m_glide)
        m_glide->stop();
    if (stepChanged && animated && !ReducedMotion::isReduced()) {
        m_from = from;
        auto* glide = new QVariantAnimation(this);
        glide->setStartValue(0.0);
        glide->setEndValue(1.0);
        glide->setDuration(180);
        glide->setEasingCurve(OnboardingMotion::easeInOut());
        const qreal fromSpotlight = m_spotlightOpacity;
        connect(glide, &QVariantAnimation::valueChanged, this, [this, fromSpotlight, targetSpotlight](const QVariant& v) {
            m_glideProgress = v.toReal();
            m_spotlightOpacity = fromSpotlight + (targetSpotlight - fromSpotlight) * m_glideProgress;
            placeCard();
            update();
        });
        m_glide = glide;
        m_glideProgress = 0;
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        m_glideProgress = 1;
        m_spotlightOpacity = targetSpotlight;
    }
    placeCard();
    update();
    // Only a guide on screen takes the keyboard: one built or redrawn behind the first-run
    // flow would otherwise take it from the welcome (its button shown at last on showing).
    if (isVisible() && (stepChanged || !m_card->isAncestorOf(QApplication::focusWidget())))
        m_button->setFocus(Qt::OtherFocusReason);
}

void FirstShellGuideOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_button->setFocus(Qt::OtherFocusReason);
}

void FirstShellGuideOverlay::placeCard()
{
    if (!m_presentation)
        return;
    const QPointF target = FirstShellGuideLayout::cardCenter(m_presentation->step, QSizeF(size()));
    const QPointF center = m_from + (target - m_from) * m_glideProgress;
    const QSizeF card = FirstShellGuideLayout::cardSize;
    m_card->setGeometry(QRectF(center - QPointF(card.width() / 2, card.height() / 2), card).toRect());
}

void FirstShellGuideOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_glideProgress >= 1)
        m_from = {};
    placeCard();
}

void FirstShellGuideOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), alpha(AppColor::canvas(), 0.82));
    // The card's shadow lies on the dimming, under the card.
    paintShadow(painter, QRectF(m_card->geometry()), 12, alpha(AppColor::shadow(), 0.52), 28, QPointF(0, 12));
    if (m_spotlightOpacity <= 0)
        return;
    painter.setOpacity(m_spotlightOpacity);
    const QRectF spot = FirstShellGuideLayout::spotlight();
    paintShadow(painter, spot, AppRadius::large, alpha(AppColor::shadow(), 0.5), 28, {});
    ShellPainting::fillRounded(painter, spot, AppRadius::large, alpha(AppColor::workbench(), 0.82));
    ShellPainting::strokeRounded(painter, spot, AppRadius::large,
        alpha(AppColor::controlFocus(), 0.78));
    const qreal x = spot.left() + 12;
    painter.drawPixmap(QPointF(x + 2.5, spot.center().y() - 7.5),
        AppIcons::symbol(QStringLiteral("book.pages"), AppColor::textPrimary(), 15, devicePixelRatioF()));
    const QFont title = ShellPainting::font(13, QFont::DemiBold);
    const QFont caption = ShellPainting::font(11);
    const qreal textX = x + 20 + 12;
    // The column keeps what the row leaves: its 12-point padding, the row's 12 after the
    // symbol, 12 + 12 around the flexible space before the 11-point chevron.
    const qreal columnWidth = spot.width() - 12 - 20 - 12 - (12 + 12) - 11 - 12;
    const QStringList captionLines = wrappedLines(QStringLiteral("下一步：看懂时间流"), caption, columnWidth, 2);
    const qreal titleHeight = QFontMetricsF(title).height();
    const qreal captionHeight = QFontMetricsF(caption).height();
    const qreal lines = titleHeight + 2 + captionHeight * captionLines.size();
    const qreal top = spot.center().y() - lines / 2;
    painter.setFont(title);
    painter.setPen(AppColor::textPrimary());
    painter.drawText(QRectF(textX, top, columnWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(title).elidedText(QStringLiteral("开始使用"), Qt::ElideRight, columnWidth));
    painter.setFont(caption);
    painter.setPen(AppColor::textMuted());
    for (int i = 0; i < captionLines.size(); ++i)
        painter.drawText(QRectF(textX, top + titleHeight + 2 + i * captionHeight, columnWidth + 1, captionHeight),
            Qt::AlignLeft | Qt::AlignVCenter, captionLines[i]);
    painter.drawPixmap(QPointF(spot.right() - 12 - 11, spot.center().y() - 5.5),
        AppIcons::symbol(QStringLiteral("chevron.right"), AppColor::textFaint(), 11, devicePixelRatioF()));
}

void FirstShellGuideOverlay::mousePressEvent(QMouseEvent* event)
{
    // Nothing under the guide takes a click.
    event->accept();
}

void FirstShellGuideOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT actionTriggered();
        return;
    }
    event->accept();
}

bool FirstShellGuideOverlay::focusNextPrevChild(bool)
{
    m_button->setFocus(Qt::TabFocusReason);
    return true;
}

bool FirstShellGuideOverlay::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}
