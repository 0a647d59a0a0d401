#include "ui/projects/ProjectConfirmationSheet.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProjectConfirmationSheet::ProjectConfirmationSheet(
    const Content& content, std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent)
    , m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("project-confirmation"));
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x6, AppSpacing::x6, AppSpacing::x6, AppSpacing::x5);
    column->setSpacing(AppSpacing::x3);
    QLabel* title = DrawerPainting::label(
        content.title, AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), this);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("confirmationTitle"));
    column->addWidget(title);
    m_message = DrawerPainting::label(
        content.message, AppUIFontSize::meta, QFont::Normal, AppColor::textSecondary(), this);
    m_message->setObjectName(QStringLiteral("confirmationMessage"));
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addSpacing(AppSpacing::x2);

    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.fixedHeight = 30;
    look.radius = AppRadius::small;
    look.foreground = AppColor::textSecondary();
    look.fill = AppColor::action();
    look.fillHover = AppColor::actionHover();
    look.fillPressed = AppColor::actionActive();
    look.border = AppColor::actionHover();
    auto* footer = new QHBoxLayout;
    footer->setSpacing(AppSpacing::x2);
    footer->addStretch(1);
    m_cancel = new ShellButton(QStringLiteral("取消"), QString(), look, this);
    m_cancel->setObjectName(QStringLiteral("confirmation-cancel"));
    footer->addWidget(m_cancel);
    ShellButton::Look actionLook = look;
    if (content.destructive) {
        actionLook.foreground = AppColor::textPrimary();
        actionLook.fill = AppColor::danger().darker(160);
        actionLook.fillHover = AppColor::danger().darker(140);
        actionLook.fillPressed = AppColor::danger().darker(180);
        actionLook.border = AppColor::danger();
    } else {
        actionLook.foreground = AppColor::textPrimary();
    }
    m_action = new ShellButton(content.actionTitle, QString(), actionLook, this);
    m_action->setObjectName(QStringLiteral("confirmation-action"));
    footer->addWidget(m_action);
    column->addLayout(footer);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { finish(false); });
    connect(m_action, &QAbstractButton::clicked, this, [this] { finish(true); });
}

ProjectConfirmationSheet* ProjectConfirmationSheet::present(
    QWidget* anchor, const Content& content, std::function<void()> onConfirm)
{
    auto* sheet = new ProjectConfirmationSheet(content, std::move(onConfirm));
    WindowSheetHost::present(anchor, sheet);
    return sheet;
}

void ProjectConfirmationSheet::finish(bool confirmed)
{
    auto action = confirmed ? std::move(m_onConfirm) : std::function<void()> {};
    m_onConfirm = {};
    if (WindowSheetHost::hostFor(this))
        WindowSheetHost::dismiss(this);
    else
        hide();
    if (action)
        action();
}

void ProjectConfirmationSheet::setMessage(const QString& message) { m_message->setText(message); }

QString ProjectConfirmationSheet::message() const { return m_message->text(); }
