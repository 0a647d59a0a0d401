#include "ui/shell/BottomStatusBarView.h"

#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <optional>

namespace Presentation = BottomStatusBarPresentation;

namespace {

ShellButton::Look buttonLook(Presentation::ButtonStyle style, bool withSymbol)
{
    ShellButton::Look look;
    look.foreground = AppColor::textSecondary();
    look.foregroundPressed = AppColor::textPrimary();
    look.border = AppColor::controlBorder();
    look.radius = AppRadius::small;
    look.font = ShellPainting::font(AppUIFontSize::caption, QFont::Medium);
    look.paddingLeft = AppSpacing::x3;
    look.paddingRight = AppSpacing::x3;
    look.spacing = 6;
    look.iconSize = withSymbol ? 11 : 0;
    if (style == Presentation::ButtonStyle::status) {
        look.fill = AppColor::controlSelected();
        look.fillPressed = AppColor::controlPressed();
        look.fixedHeight = 28;
    } else {
        look.fillPressed = AppColor::controlPressed();
        look.fixedHeight = 0;
        look.paddingVertical = 3;
    }
    return look;
}

QLabel* makeLabel(QWidget* parent, const QFont& font, const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

} // namespace

BottomStatusBarView::BottomStatusBarView(Clock clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(std::move(clock))
{
    setFixedHeight(AppLayout::statusbarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppLayout::gutterChrome, 0, AppLayout::gutterChrome, 0);
    row->setSpacing(AppSpacing::x2);
    m_dotSlot = new QWidget(this);
    m_dotSlot->setFixedSize(5, 5);
    row->addWidget(m_dotSlot, 0, Qt::AlignVCenter);
    m_leading = makeLabel(this, ShellPainting::font(AppUIFontSize::meta), AppColor::textMuted());
    row->addWidget(m_leading);
    row->addStretch(1);
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(AppSpacing::x2);
    row->addLayout(m_trailing);

    m_center = new QWidget(this);
    auto* centerRow = new QHBoxLayout(m_center);
    centerRow->setContentsMargins(0, 0, 0, 0);
    centerRow->setSpacing(AppSpacing::x2);
    for (int i = 0; i < 3; ++i) {
        auto* label = makeLabel(m_center, ShellPainting::font(AppUIFontSize::meta, QFont::Normal, true),
            AppColor::textSecondary());
        centerRow->addWidget(label);
        m_centerLabels.push_back(label);
    }
    m_center->hide();
    m_center->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &BottomStatusBarView::updateCenter);
    setInput({});
}

void BottomStatusBarView::setInput(const Presentation::Input& input)
{
    m_input = input;
    const Presentation::LeadingStatus leading = Presentation::leadingStatus(input);
    // The bar paints only its ground and the dot; its labels and buttons repaint themselves.
    const bool dotChanged = leading.dot != m_dot;
    m_dot = leading.dot;
    m_dotSlot->setVisible(leading.dot != Presentation::DotColor::none);
    m_leading->setText(leading.text);
    const auto models = Presentation::trailingButtons(input);
    if (models != m_buttonModels) {
        m_buttonModels = models;
        rebuildButtons();
    }
    updateCenter();
    if (dotChanged)
        update();
}

void BottomStatusBarView::rebuildButtons()
{
    // A button that had the keyboard hands it to the one of the same action, else to the
    // button now in its place (结束专注 to 开始专注), never to nothing: the new buttons are
    // shown before the old ones go, so the keyboard never leaves the bar.
    std::optional<size_t> focusedIndex;
    std::optional<Presentation::Action> focusedAction;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->hasFocus()) {
            focusedIndex = i;
            focusedAction = m_buttonActions[i];
        }
    }
    const std::vector<ShellButton*> old = std::exchange(m_buttons, {});
    m_buttonActions.clear();
    for (const Presentation::Button& model : m_buttonModels) {
        auto* button = new ShellButton(model.title, model.symbol, buttonLook(model.style, !model.symbol.isEmpty()), this);
        const Presentation::Action action = model.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] { Q_EMIT actionTriggered(action); });
        m_trailing->addWidget(button, 0, Qt::AlignVCenter);
        button->show();
        m_buttons.push_back(button);
        m_buttonActions.push_back(action);
    }
    if (focusedIndex && !m_buttons.empty()) {
        ShellButton* next = m_buttons[std::min(*focusedIndex, m_buttons.size() - 1)];
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (m_buttonActions[i] == *focusedAction)
                next = m_buttons[i];
        }
        next->setFocus(Qt::OtherFocusReason);
    }
    for (ShellButton* button : old) {
        button->hide();
        button->deleteLater();
    }
}

void BottomStatusBarView::updateCenter()
{
    const auto texts = Presentation::centerTexts(m_input, m_clock());
    if (!texts) {
        m_center->hide();
        m_tick.stop();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        QLabel* label = m_centerLabels[std::size_t(i)];
        label->setVisible(i < texts->size());
        if (i < texts->size())
            label->setText(texts->at(i));
    }
    m_center->adjustSize();
    placeCenter();
    m_center->show();
    // The clock ticks only while it can be seen: a closed window does no work all day.
    if (!m_tick.isActive() && isVisible())
        m_tick.start();
}

void BottomStatusBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateCenter();
}

void BottomStatusBarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}

void BottomStatusBarView::placeCenter()
{
    m_center->move((width() - m_center->width()) / 2, (height() - m_center->height()) / 2);
}

void BottomStatusBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCenter();
}

QString BottomStatusBarView::leadingText() const
{
    return m_leading->text();
}

QStringList BottomStatusBarView::centerTexts() const
{
    if (m_center->isHidden())
        return {};
    QStringList texts;
    for (const QLabel* label : m_centerLabels)
        if (!label->isHidden())
            texts.append(label->text());
    return texts;
}

void BottomStatusBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
    painter.fillRect(QRect(0, 0, width(), 1), AppColor::borderSoft());
    if (m_dot != Presentation::DotColor::none) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot == Presentation::DotColor::temporalSignal ? AppColor::temporalSignal()
                : m_dot == Presentation::DotColor::warning                ? AppColor::warning()
                                                                          : AppColor::textMuted());
        painter.drawEllipse(QRectF(m_dotSlot->geometry()));
    }
}
