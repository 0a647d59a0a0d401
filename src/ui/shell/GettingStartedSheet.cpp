#include "ui/shell/GettingStartedSheet.h"

#include "app/preferences/PreferenceStore.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/shell/SidebarPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

ShellButton::Look buttonLook(bool emphasized)
{
    ShellButton::Look look;
    look.foreground = emphasized ? AppColor::textPrimary() : AppColor::textSecondary();
    look.fill = emphasized ? AppColor::controlEmphasized() : AppColor::controlSelected();
    look.fillHover = AppColor::controlEmphasizedHover();
    look.fillPressed = AppColor::controlPressed();
    look.border = AppColor::controlBorder();
    look.radius = AppRadius::small;
    look.font = ShellPainting::font(AppUIFontSize::caption, QFont::Medium);
    look.fixedHeight = 28;
    look.iconSize = 11;
    look.spacing = 6;
    return look;
}

QLabel* text(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ShellPainting::font(size, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

} // namespace

GettingStartedSheet::GettingStartedSheet(
    PreferenceStore& defaults, std::function<void(ShellSection)> navigate, QWidget* parent)
    : QDialog(parent)
    , m_defaults(defaults)
    , m_navigate(std::move(navigate))
{
    setWindowTitle(QStringLiteral("开始使用"));
    setModal(true);
    setFixedWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x6, AppSpacing::x5, AppSpacing::x6, AppSpacing::x5);
    column->setSpacing(AppSpacing::x3);
    column->addWidget(text(QStringLiteral("开始使用"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), this));
    column->addWidget(text(QStringLiteral("从一天到一周，逐个了解 Pallamo。"), AppUIFontSize::meta, QFont::Normal,
        AppColor::textMuted(), this));
    column->addSpacing(AppSpacing::x1);
    for (const auto& [id, title] : SidebarPresentation::guidedTopicOrder()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpacing::x2);
        row->addWidget(text(title, AppUIFontSize::body, QFont::Medium, AppColor::textSecondary(), this), 1);
        auto* understood = new ShellButton(QStringLiteral("已了解"), QStringLiteral("checkmark"), buttonLook(false), this);
        auto* open = new ShellButton(QStringLiteral("前往"), QStringLiteral("chevron.right"), buttonLook(false), this);
        ShellButton::Look openLook = buttonLook(false);
        openLook.iconAfterText = true;
        open->setLook(openLook);
        row->addWidget(understood);
        row->addWidget(open);
        column->addLayout(row);
        m_understood[id] = understood;
        m_open[id] = open;
        const QString topic = id;
        connect(understood, &QAbstractButton::clicked, this,
            [this, topic] { setUnderstood(topic, !completedTopicIDs(m_defaults).contains(topic)); });
        connect(open, &QAbstractButton::clicked, this, [this, topic] {
            if (m_navigate)
                m_navigate(destination(topic));
            accept();
        });
    }
    column->addSpacing(AppSpacing::x2);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new ShellButton(QStringLiteral("关闭"), {}, buttonLook(true), this);
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    footer->addWidget(close);
    column->addLayout(footer);
    restyle();
}

ShellSection GettingStartedSheet::destination(const QString& topicID)
{
    static const std::map<QString, ShellSection> destinations {
        { QStringLiteral("time-flow"), ShellSection::zedeRivi },
        { QStringLiteral("day-plan"), ShellSection::dayPlan },
        { QStringLiteral("time-block"), ShellSection::zedeRivi },
        { QStringLiteral("daily-review"), ShellSection::dailyShutdown },
        { QStringLiteral("handoff"), ShellSection::dayPlan },
        { QStringLiteral("project"), ShellSection::project },
        { QStringLiteral("week-plan"), ShellSection::weekPlan },
        { QStringLiteral("weekly-feedback"), ShellSection::weeklyFeedback },
        { QStringLiteral("visual-assistance"), ShellSection::settings },
    };
    const auto found = destinations.find(topicID);
    return found == destinations.end() ? ShellSection::zedeRivi : found->second;
}

QSet<QString> GettingStartedSheet::completedTopicIDs(const PreferenceStore& defaults)
{
    QSet<QString> ids;
    if (const auto stored = defaults.value(QString::fromLatin1(completedTopicIDsKey))) {
        if (const auto* list = std::get_if<QStringList>(&*stored)) {
            for (const QString& id : *list)
                ids.insert(id);
        }
    }
    return ids;
}

ShellButton* GettingStartedSheet::understoodButton(const QString& topicID) const
{
    const auto found = m_understood.find(topicID);
    return found == m_understood.end() ? nullptr : found->second;
}

ShellButton* GettingStartedSheet::openButton(const QString& topicID) const
{
    const auto found = m_open.find(topicID);
    return found == m_open.end() ? nullptr : found->second;
}

void GettingStartedSheet::setUnderstood(const QString& topicID, bool understood)
{
    QSet<QString> ids = completedTopicIDs(m_defaults);
    if (understood)
        ids.insert(topicID);
    else
        ids.remove(topicID);
    QStringList stored;
    // Only the guide's own topics, in its order.
    for (const auto& [id, title] : SidebarPresentation::guidedTopicOrder()) {
        if (ids.contains(id))
            stored.append(id);
    }
    m_defaults.setValue(QString::fromLatin1(completedTopicIDsKey), PreferenceValue(stored));
    restyle();
    Q_EMIT progressChanged();
}

void GettingStartedSheet::restyle()
{
    const QSet<QString> done = completedTopicIDs(m_defaults);
    for (auto& [id, button] : m_understood) {
        ShellButton::Look look = buttonLook(false);
        // Not yet understood reads as the other buttons do, not as a disabled one.
        look.foreground = done.contains(id) ? AppColor::success() : AppColor::textSecondary();
        button->setLook(look);
    }
}

void GettingStartedSheet::paintEvent(QPaintEvent*)
{
    // Shown on its window's sheet host, whose rounded card is the background; a window of its
    // own (never in the program) would get the card's colour.
    if (!isWindow())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::raisedSurface());
}
