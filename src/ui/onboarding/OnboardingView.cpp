#include "ui/onboarding/OnboardingView.h"
#include "ui/controls/ButtonReturnKey.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/account/AccountSessionController.h"
#include "app/onboarding/OnboardingTitleAccess.h"
#include "app/preferences/PreferenceStore.h"
#include "ui/account/AccountGateView.h"
#include "ui/icons/AppIcons.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/OnboardingStoryView.h"
#include "ui/onboarding/OnboardingWelcomeScene.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent,
    bool monospace = false)
{
    auto* text = new QLabel(value, parent);
    text->setTextFormat(Qt::PlainText);
    text->setFont(ShellPainting::font(size, weight, monospace));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    return text;
}

QPixmap dot(const QColor& color)
{
    QPixmap pixmap(14, 14);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 7, 7));
    return pixmap;
}

class TitleBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor canvas = AppColor::canvas();
        canvas.setAlphaF(0.64);
        painter.fillRect(rect(), canvas);
        QLinearGradient sheen(0, 0, width(), height());
        sheen.setColorAt(0, AppColor::tint3());
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(rect(), sheen);
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
    }
};

class Footer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), AppColor::borderSoft());
    }
};

} // namespace

OnboardingView::OnboardingView(AccountSessionController& account, OnboardingTitleAccess& titles,
    PreferenceStore& completionDefaults, OnboardingStep initialStep, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
    , m_titles(titles)
    , m_defaults(completionDefaults)
    , m_actions(std::move(actions))
    , m_step(initialStep)
{
    // The first run may show before the window's shell.
    ButtonReturnKey::install();
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new TitleBar(this);
    m_titleBar->setFixedHeight(48 + 1);
    auto* titleRow = new QHBoxLayout(m_titleBar);
    titleRow->setContentsMargins(68, 0, 68, 1);
    m_product = label(QStringLiteral("Pallamo"), 13, QFont::DemiBold, AppColor::textSecondary(), m_titleBar);
    m_product->setAlignment(Qt::AlignCenter);
    m_progress = label(QString(), 11, QFont::Medium, AppColor::textFaint(), m_titleBar, true);
    m_progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progress->setMinimumWidth(60);
    auto* leftSpace = new QWidget(m_titleBar);
    leftSpace->setFixedWidth(60);
    titleRow->addWidget(leftSpace);
    titleRow->addWidget(m_product, 1);
    titleRow->addWidget(m_progress);
    column->addWidget(m_titleBar);

    auto* pages = new QWidget(this);
    m_pages = new QStackedLayout(pages);
    m_welcome = new OnboardingWelcomeMotionView(OnboardingResources::portrait(), std::nullopt, pages);
    connect(m_welcome, &OnboardingWelcomeMotionView::startRequested, this, [this] {
        m_story->select(OnboardingStoryStage::timeHappens);
        transition(OnboardingStep::story);
    });
    m_pages->addWidget(m_welcome);
    m_story = new OnboardingStoryView(
        m_storyStage,
        [this] {
            if (m_actions.onReturnToDesktopWelcome)
                m_actions.onReturnToDesktopWelcome();
            else
                transition(OnboardingStep::welcome);
        },
        [this] { transition(OnboardingStep::accessibility); }, pages);
    m_pages->addWidget(m_story);
    m_titlePage = makeTitlePage();
    m_titlePage->setParent(pages);
    m_pages->addWidget(m_titlePage);
    const std::optional<QImage>& icon = OnboardingResources::appIcon();
    m_gate = new AccountGateView(
        m_account, icon ? std::optional(QPixmap::fromImage(*icon)) : std::nullopt, pages);
    m_pages->addWidget(m_gate);
    column->addWidget(pages, 1);

    m_footer = new Footer(this);
    auto* footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(68, 20, 68, 20);
    m_footerBack = new OnboardingButton(QStringLiteral("返回"), OnboardingButton::Kind::secondary, m_footer);
    m_footerSkip = new OnboardingButton(QStringLiteral("稍后设置"), OnboardingButton::Kind::secondary, m_footer);
    m_footerContinue = new OnboardingButton(QStringLiteral("继续"), OnboardingButton::Kind::primary, m_footer);
    footerRow->addWidget(m_footerBack);
    footerRow->addStretch(1);
    footerRow->addWidget(m_footerSkip);
    footerRow->addWidget(m_footerContinue);
    column->addWidget(m_footer);
    connect(m_footerBack, &QAbstractButton::clicked, this, [this] {
        if (const auto previous = OnboardingModel::previousStep(m_step))
            transition(*previous);
    });
    connect(m_footerSkip, &QAbstractButton::clicked, this, [this] { transition(OnboardingStep::account); });
    connect(m_footerContinue, &QAbstractButton::clicked, this, [this] {
        if (!canAdvance())
            return;
        if (const auto next = OnboardingModel::nextStep(m_step))
            transition(*next);
    });

    connect(&m_titles, &OnboardingTitleAccess::changed, this, &OnboardingView::refreshTitlePage);
    connect(&m_account, &AccountSessionController::stateChanged, this, &OnboardingView::finishIfReady);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_titles.recheck();
    });
    refresh();
}

QWidget* OnboardingView::makeTitlePage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 24, 0, 24);
    outer->addStretch(1);
    auto* holder = new QWidget(page);
    holder->setFixedWidth(440);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* icon = new QLabel(holder);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    if (const auto& image = OnboardingResources::appIcon()) {
        QPixmap pixmap = QPixmap::fromImage(image->scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(2);
        icon->setPixmap(pixmap);
    } else {
        icon->setPixmap(AppIcons::symbol(QStringLiteral("accessibility"), AppColor::textPrimary(), 32, 2.0));
    }
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(4 - 16 + 16);
    auto* title = label(QStringLiteral("窗口标题"), 24, QFont::DemiBold, AppColor::textPrimary(), holder);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* description = label(QStringLiteral("读取窗口标题，区分你在同一 App 中做的不同事情。"), 14, QFont::Normal,
        AppColor::textMuted(), holder);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    column->addWidget(description);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addStretch(1);
    m_dot = new QLabel(holder);
    m_dot->setFixedSize(7, 7);
    statusRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_status = label(QString(), 12, QFont::Medium, AppColor::textMuted(), holder);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    column->addLayout(statusRow);
    m_request = new OnboardingButton(QStringLiteral("允许读取窗口标题"), OnboardingButton::Kind::primary, holder);
    column->addWidget(m_request, 0, Qt::AlignHCenter);
    connect(m_request, &QAbstractButton::clicked, this, [this] {
        if (m_step == OnboardingStep::accessibility)
            m_titles.request();
    });
    // A disclosure title, not a button look: small and faint.
    m_details = new OnboardingButton(QStringLiteral("隐私与其他选项"), OnboardingButton::Kind::filled, holder);
    m_details->setFilledLook(QColor(Qt::transparent), AppColor::textFaint(), 34, 12, 11);
    m_details->setFont(ShellPainting::font(11));
    // Like every disclosure here, its chevron points right while closed and down while open.
    m_details->setTrailingSymbol(QStringLiteral("chevron.right"), 6);
    column->addSpacing(4); // the group's own 4 on top, after the column's 16
    column->addWidget(m_details, 0, Qt::AlignHCenter);
    m_detailsBody = new QWidget(holder);
    m_detailsBody->setFixedWidth(360);
    auto* details = new QVBoxLayout(m_detailsBody);
    details->setContentsMargins(0, 12, 0, 0);
    details->setSpacing(12);
    auto* privacy = label(QStringLiteral("Pallamo 不会操作你的电脑，也不会读取键盘输入。"), 12, QFont::Normal,
        AppColor::textMuted(), m_detailsBody);
    privacy->setAlignment(Qt::AlignCenter);
    privacy->setWordWrap(true);
    details->addWidget(privacy);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_openSettings = new OnboardingButton(QStringLiteral("打开系统设置"), OnboardingButton::Kind::secondary, m_detailsBody);
    m_recheck = new OnboardingButton(QStringLiteral("重新检查"), OnboardingButton::Kind::secondary, m_detailsBody);
    buttons->addWidget(m_openSettings);
    buttons->addWidget(m_recheck);
    buttons->addStretch(1);
    details->addLayout(buttons);
    m_detailsBody->hide();
    column->addWidget(m_detailsBody, 0, Qt::AlignHCenter);
    PaintedAccessibility::setDisclosure(m_details, m_detailsBody);
    connect(m_details, &QAbstractButton::clicked, this, [this] {
        showDetails(m_detailsBody->isHidden());
    });
    connect(m_openSettings, &QAbstractButton::clicked, this, [this] {
        if (m_step == OnboardingStep::accessibility)
            m_titles.openSettingsIfNeeded();
    });
    connect(m_recheck, &QAbstractButton::clicked, this, [this] { m_titles.recheck(); });
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(holder);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    return page;
}

void OnboardingView::showDetails(bool open)
{
    const bool changed = open == m_detailsBody->isHidden();
    m_detailsBody->setVisible(open);
    m_details->setTrailingSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 6);
    if (changed)
        PaintedAccessibility::disclosureChanged(m_details);
}

bool OnboardingView::canAdvance() const
{
    return m_step != OnboardingStep::accessibility || m_titles.isGranted();
}

bool OnboardingView::sessionReady() const
{
    // Without account settings there is no sign-in to wait for.
    return !m_account.isConfigured() || m_account.isReady();
}

void OnboardingView::transition(OnboardingStep step)
{
    m_titles.recheck();
    const bool changed = step != m_step;
    QWidget* holder = QApplication::focusWidget();
    const bool held = !holder || isAncestorOf(holder);
    m_step = step;
    refresh();
    // The story shows the stage the user left: the keyboard comes back on that stage's row,
    // not on the first row after the control that held it hid.
    if (changed && held && step == OnboardingStep::story)
        if (QAbstractButton* row = m_story->stageRow(m_storyStage); row && row->isVisibleTo(this))
            row->setFocus(Qt::OtherFocusReason);
    if (changed)
        finishIfReady();
}

void OnboardingView::finishIfReady()
{
    if (m_step != OnboardingStep::account || !sessionReady() || m_didFinish)
        return;
    m_didFinish = true;
    // An unwritable preferences file keeps the flag for this run; the flow still ends.
    m_defaults.setValue(QString::fromLatin1(OnboardingModel::completedKey), true);
    if (m_actions.onFinished)
        m_actions.onFinished();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_titles.recheck();
    finishIfReady();
}

void OnboardingView::refresh()
{
    m_product->setVisible(m_step != OnboardingStep::welcome);
    m_progress->setText(OnboardingModel::progressLabel(m_step).value_or(QString()));
    switch (m_step) {
    case OnboardingStep::welcome:
        m_pages->setCurrentWidget(m_welcome);
        break;
    case OnboardingStep::story:
        m_pages->setCurrentWidget(m_story);
        break;
    case OnboardingStep::accessibility:
        m_pages->setCurrentWidget(m_titlePage);
        showDetails(false);
        break;
    case OnboardingStep::account:
        m_pages->setCurrentWidget(m_gate);
        break;
    }
    m_footer->setVisible(m_step == OnboardingStep::accessibility || m_step == OnboardingStep::account);
    m_footerSkip->setVisible(m_step == OnboardingStep::accessibility && !m_titles.isGranted());
    m_footerContinue->setVisible(m_step == OnboardingStep::accessibility);
    m_footerContinue->setEnabled(canAdvance());
    refreshTitlePage();
}

void OnboardingView::refreshTitlePage()
{
    const OnboardingTitleAccess::State state = m_titles.state();
    const bool granted = state == OnboardingTitleAccess::State::granted;
    m_dot->setPixmap(dot(granted ? AppColor::success() : AppColor::warning()));
    m_status->setText(OnboardingTitleAccess::statusText(state));
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, granted ? AppColor::success() : AppColor::textMuted());
    m_status->setPalette(palette);
    m_request->setVisible(OnboardingTitleAccess::showsRequestButton(state));
    m_openSettings->setVisible(!granted && m_titles.canOpenSettings());
    m_recheck->setVisible(!granted);
    m_footerSkip->setVisible(m_step == OnboardingStep::accessibility && !granted);
    m_footerContinue->setEnabled(canAdvance());
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnboardingBackdrop::paint(painter, size(), m_backdrop);
}
