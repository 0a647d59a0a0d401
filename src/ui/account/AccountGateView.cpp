#include "ui/account/AccountGateView.h"

#include "app/account/AccountSessionController.h"
#include "ui/controls/AppLoadingIndicator.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using namespace AccountGatePresentation;

QLabel* textLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ShellPainting::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* symbolLabel(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppIcons::symbol(name, color, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

ShellButton* makePrimaryButton(const QString& title, QWidget* parent)
{
    ShellButton::Look look;
    look.foreground = AppColor::onAction();
    look.fill = AppColor::action();
    look.fillHover = AppColor::action();
    look.fillPressed = AppColor::actionActive();
    look.border = AppColor::controlBorder();
    look.radius = AppRadius::small;
    look.font = ShellPainting::font(13, QFont::DemiBold);
    look.iconSize = 11;
    look.spacing = AppSpacing::x2;
    look.fixedHeight = rowHeight;
    look.iconAfterText = true;
    auto* button = new ShellButton(title, QStringLiteral("arrow.up.right"), look, parent);
    button->setFixedWidth(actionWidth);
    return button;
}

} // namespace

AccountGateView::AccountGateView(
    AccountSessionController& session, std::optional<QPixmap> accountIcon, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setMinimumSize(minimumWindowWidth, minimumWindowHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addSpacing(AppSpacing::x12);
    outer->addStretch(1);

    auto* column = new QWidget(this);
    column->setFixedWidth(columnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(AppSpacing::x8);

    auto* identity = new QWidget(column);
    auto* identityLayout = new QVBoxLayout(identity);
    identityLayout->setContentsMargins(0, 0, 0, 0);
    identityLayout->setSpacing(AppSpacing::x5);
    m_icon = new QLabel(identity);
    m_icon->setFixedSize(iconBox, iconBox);
    m_icon->setAlignment(Qt::AlignCenter);
    if (accountIcon && !accountIcon->isNull()) {
        const qreal ratio = devicePixelRatioF();
        QPixmap scaled = accountIcon->scaled(
            QSize(iconBox, iconBox) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        m_icon->setPixmap(scaled);
    } else {
        m_icon->setPixmap(
            AppIcons::symbol(QStringLiteral("timer"), AppColor::textSecondary(), 30, devicePixelRatioF()));
    }
    identityLayout->addWidget(m_icon, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::x2);
    m_headline = textLabel(QString(), 24, QFont::DemiBold, AppColor::textPrimary(), identity);
    m_headline->setAlignment(Qt::AlignHCenter);
    texts->addWidget(m_headline);
    m_subtitle = textLabel(QString(), 13, QFont::Normal, AppColor::textMuted(), identity);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    identityLayout->addLayout(texts);
    columnLayout->addWidget(identity);

    m_actionArea = new QWidget(column);
    m_actionArea->setFixedWidth(actionWidth);
    m_actionArea->setMinimumHeight(actionMinimumHeight);
    m_actionLayout = new QVBoxLayout(m_actionArea);
    m_actionLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_actionArea, 0, Qt::AlignHCenter);

    m_privacy = new QWidget(column);
    auto* privacyRow = new QHBoxLayout(m_privacy);
    privacyRow->setContentsMargins(0, 0, 0, 0);
    privacyRow->setSpacing(6);
    privacyRow->addStretch(1);
    privacyRow->addWidget(
        symbolLabel(QStringLiteral("lock"), AppColor::textFaint(), 10, m_privacy), 0, Qt::AlignVCenter);
    privacyRow->addWidget(textLabel(QString::fromUtf8(AccountGatePresentation::privacyNote), 11,
        QFont::Normal, AppColor::textFaint(), m_privacy));
    privacyRow->addStretch(1);
    columnLayout->addWidget(m_privacy);

    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    outer->addSpacing(AppSpacing::x12);

    connect(&m_session, &AccountSessionController::stateChanged, this, &AccountGateView::refresh);
    refresh();
}

void AccountGateView::refresh()
{
    const Content next = content(m_session.phase(), m_session.isKeyringUnavailable());
    if (m_built && next == m_content)
        return;
    const bool actionChanged = !m_built || next.action != m_content.action
        || next.buttonTitle != m_content.buttonTitle || next.message != m_content.message
        || next.progressText != m_content.progressText || next.retryStage != m_content.retryStage
        || next.keyringNote != m_content.keyringNote;
    m_content = next;
    m_built = true;
    m_headline->setText(m_content.headline);
    m_subtitle->setText(m_content.subtitle.value_or(QString()));
    m_subtitle->setVisible(m_content.subtitle.has_value());
    m_privacy->setVisible(m_content.showsPrivacyNote);
    if (actionChanged)
        rebuildActionArea();
}

QWidget* AccountGateView::progressRow(const QString& text)
{
    auto* row = new QWidget(m_actionArea);
    row->setFixedSize(actionWidth, rowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::x2);
    layout->addStretch(1);
    layout->addWidget(new AppLoadingIndicator(AppControlSize::small, row), 0, Qt::AlignVCenter);
    m_progress = textLabel(text, 13, QFont::Medium, AppColor::textMuted(), row);
    layout->addWidget(m_progress, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

void AccountGateView::rebuildActionArea()
{
    while (QLayoutItem* item = m_actionLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_primary = nullptr;
    m_cancel = nullptr;
    m_message = nullptr;
    m_keyringNote = nullptr;
    m_progress = nullptr;
    m_actionLayout->addStretch(1);
    switch (m_content.action) {
    case Action::signIn:
        m_primary = makePrimaryButton(m_content.buttonTitle, m_actionArea);
        // A second click while signing in is harmless: the controller ignores it.
        connect(m_primary, &QAbstractButton::clicked, this, [this] { m_session.signIn(); });
        m_actionLayout->addWidget(m_primary);
        break;
    case Action::waitingForBrowser: {
        m_actionLayout->setSpacing(AppSpacing::x2);
        m_actionLayout->addWidget(progressRow(m_content.progressText));
        // The text alone: no padding, as high as its line.
        ShellButton::Look look = ShellButton::plainLook(AppColor::textMuted(), ShellPainting::font(11, QFont::Medium));
        look.paddingLeft = 0;
        look.paddingRight = 0;
        look.fixedHeight = 0;
        m_cancel = new ShellButton(QString::fromUtf8(cancelTitle), QString(), look, m_actionArea);
        connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_session.cancelSignIn(); });
        m_actionLayout->addWidget(m_cancel, 0, Qt::AlignHCenter);
        break;
    }
    case Action::waiting:
        m_actionLayout->addWidget(progressRow(m_content.progressText));
        break;
    case Action::retry: {
        m_actionLayout->setSpacing(AppSpacing::x3);
        m_message = textLabel(m_content.message, 12, QFont::Normal, AppColor::textMuted(), m_actionArea);
        m_message->setAlignment(Qt::AlignHCenter);
        m_message->setWordWrap(true);
        m_actionLayout->addWidget(m_message);
        if (m_content.keyringNote) {
            m_keyringNote = textLabel(*m_content.keyringNote, 12, QFont::Normal, AppColor::textMuted(), m_actionArea);
            m_keyringNote->setAlignment(Qt::AlignHCenter);
            m_keyringNote->setWordWrap(true);
            // Its wrapped lines keep their height inside the fixed-width area.
            m_keyringNote->setMinimumHeight(m_keyringNote->heightForWidth(actionWidth));
            m_actionLayout->addWidget(m_keyringNote);
        }
        m_primary = makePrimaryButton(m_content.buttonTitle, m_actionArea);
        const AccountSessionFailure stage = *m_content.retryStage;
        connect(m_primary, &QAbstractButton::clicked, this, [this, stage] { m_session.retry(stage); });
        m_actionLayout->addWidget(m_primary);
        break;
    }
    }
    m_actionLayout->addStretch(1);
}

void AccountGateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
}
