#include "ui/shell/SidebarView.h"
#include "ui/controls/PopupAnchor.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/controls/FocusRing.h"

#include "ui/icons/AppIcons.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/shell/SidebarPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The getting-started card: between its texts and its chevron, the row's 12 on both sides of at least 4.
constexpr int chevronGap = AppSpacing::x3 + 4 + AppSpacing::x3;

QLabel* textLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(ShellPainting::font(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

class Divider : public QWidget {
public:
    Divider(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

ShellButton::Look rowLook(bool selected)
{
    ShellButton::Look look;
    look.foreground = selected ? AppColor::textPrimary() : AppColor::textMuted();
    look.fill = selected ? AppColor::selectionStrong() : QColor();
    // Selected or under the pointer, nothing else: a press (Space from the keyboard) has no fill of its own.
    look.fillHover = selected ? AppColor::selectionStrong() : AppColor::tint2();
    look.radius = AppRadius::small;
    look.font = ShellPainting::font(AppUIFontSize::body, QFont::Medium);
    look.iconSize = AppUIFontSize::body; // the title's font size
    look.iconBox = 16;
    look.spacing = AppSpacing::x2;
    look.paddingLeft = AppSpacing::x3;
    // The inset, and the row's spacing before the flexible space that ends it.
    look.paddingRight = AppSpacing::x3 + AppSpacing::x2;
    look.fixedHeight = 32;
    look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (selected)
        look.leadingBar = AppColor::textSecondary();
    return look;
}

} // namespace

SidebarView::SidebarView(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(AppLayout::sidebarWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The account button in a 48-pixel band.
    auto* band = new QWidget(this);
    band->setFixedHeight(48);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(AppLayout::gutterChrome, 0, AppLayout::gutterChrome, 0);
    ShellButton::Look accountLook;
    accountLook.foreground = AppColor::textPrimary();
    accountLook.fillHover = AppColor::tint2();
    accountLook.radius = AppRadius::small;
    accountLook.font = ShellPainting::font(AppUIFontSize::title, QFont::DemiBold);
    accountLook.iconSize = 11;
    accountLook.symbolColor = AppColor::textMuted();
    accountLook.spacing = AppSpacing::x1;
    // The label's own rectangle is the button: no padding, as high as its line.
    accountLook.paddingLeft = 0;
    accountLook.paddingRight = 0;
    accountLook.fixedHeight = 0;
    accountLook.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    accountLook.iconAfterText = true;
    m_accountButton = new ShellButton(QStringLiteral("Pallamo"), QStringLiteral("chevron.down"), accountLook, band);
    m_accountButton->setFixedWidth(AppLayout::sidebarWidth - 2 * AppLayout::gutterChrome);
    m_accountButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_accountButton->setToolTip(QStringLiteral("打开账户状态"));
    m_accountButton->setAccessibleName(QStringLiteral("Pallamo 账户状态"));
    m_accountButton->setAccessibleDescription(SidebarPresentation::accountAccessibleValue(std::nullopt));
    bandRow->addWidget(m_accountButton, 0, Qt::AlignVCenter);
    column->addWidget(band);
    m_popover = new SidebarAccountPopover(this);
    PopupAnchor::closingPressStaysOff(m_popover, m_accountButton);
    connect(m_accountButton, &QAbstractButton::clicked, this, [this] {
        if (m_popover->isVisible())
            m_popover->hide();
        else
            showAccountPopover();
    });

    auto* entryBox = new QHBoxLayout;
    entryBox->setContentsMargins(AppSpacing::x2, 0, AppSpacing::x2, AppSpacing::x2);
    m_entry = new GettingStartedSidebarEntry(this);
    entryBox->addWidget(m_entry);
    column->addLayout(entryBox);
    connect(m_entry, &GettingStartedSidebarEntry::clicked, this, &SidebarView::gettingStartedClicked);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(AppSpacing::x2, AppSpacing::x2, AppSpacing::x2, AppSpacing::x2);
    list->setSpacing(2);
    for (const ShellSection section : ShellSections::sidebar) {
        if (SidebarPresentation::startsGroup(section)) {
            auto* holder = new QHBoxLayout;
            holder->setContentsMargins(AppSpacing::x3, 6, AppSpacing::x3, 6);
            holder->addWidget(new Divider(AppColor::borderSoft(), this));
            list->addLayout(holder);
        }
        auto* row = new ShellButton(ShellSections::title(section), ShellSections::iconName(section), rowLook(false), this);
        row->setAccessibleName(ShellSections::title(section));
        connect(row, &QAbstractButton::clicked, this, [this, section] { Q_EMIT sectionClicked(section); });
        m_rows[section] = row;
        list->addWidget(row);
    }
    column->addLayout(list);
    column->addStretch(1);
    setNextTopicTitle(QStringLiteral("看懂时间流"));
}

void SidebarView::setDisplayedSection(ShellSection section)
{
    m_highlighted = SidebarPresentation::highlightedRow(section);
    restyleRows();
}

void SidebarView::restyleRows()
{
    for (auto& [section, row] : m_rows)
        row->setLook(rowLook(m_highlighted == section));
}

void SidebarView::setAccountEmail(const std::optional<QString>& email)
{
    m_email = email;
    m_accountButton->setAccessibleDescription(SidebarPresentation::accountAccessibleValue(email));
    m_popover->setEmail(email);
}

void SidebarView::setAccountConfigured(bool configured)
{
    m_popover->setConfigured(configured);
    m_accountButton->setAccessibleDescription(
        configured ? SidebarPresentation::accountAccessibleValue(m_email) : SidebarPresentation::accountStatus(false));
}

void SidebarView::setNextTopicTitle(const std::optional<QString>& title)
{
    m_entry->setNextTopicTitle(title);
}

void SidebarView::setGettingStartedPresented(bool presented)
{
    m_entry->setPresented(presented);
}

ShellButton* SidebarView::rowButton(ShellSection section) const
{
    const auto found = m_rows.find(section);
    return found == m_rows.end() ? nullptr : found->second;
}

void SidebarView::showAccountPopover()
{
    m_popover->adjustSize();
    const QPoint below = m_accountButton->mapToGlobal(QPoint(0, m_accountButton->height() + 6));
    m_popover->move(below);
    m_popover->show();
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
}

SidebarAccountPopover::SidebarAccountPopover(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(220);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    column->setSpacing(AppSpacing::x3);
    column->addWidget(textLabel(QStringLiteral("账户"), AppUIFontSize::caption, QFont::DemiBold, AppColor::textMuted(), this));
    column->addWidget(new Divider(AppColor::borderSoft(), this));
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpacing::x3);
    m_mark = new QLabel(this);
    m_mark->setFixedWidth(20);
    m_mark->setAlignment(Qt::AlignCenter);
    m_mark->setPixmap(AppIcons::symbol(QStringLiteral("checkmark.circle.fill"), AppColor::success(), 15, 2.0));
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::x1);
    m_status = textLabel(
        SidebarPresentation::accountStatus(true), AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), this);
    texts->addWidget(m_status);
    m_detail = textLabel(QString(), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), this);
    m_detail->setMinimumWidth(1);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    column->addLayout(row);
    setEmail(std::nullopt);
}

void SidebarAccountPopover::setConfigured(bool configured)
{
    m_configured = configured;
    m_status->setText(SidebarPresentation::accountStatus(configured));
    m_mark->setPixmap(configured
            ? AppIcons::symbol(QStringLiteral("checkmark.circle.fill"), AppColor::success(), 15, 2.0)
            : AppIcons::symbol(QStringLiteral("lock"), AppColor::textMuted(), 13, 2.0));
    setEmail(m_email);
}

QString SidebarAccountPopover::statusText() const
{
    return m_status->text();
}

void SidebarAccountPopover::setEmail(const std::optional<QString>& email)
{
    m_email = email;
    m_fullDetail = SidebarPresentation::accountDetail(m_configured ? email : std::nullopt);
    // The row's spacing stands before the flexible space that ends it too.
    const int available = 220 - 2 * AppSpacing::x4 - 20 - AppSpacing::x3 - AppSpacing::x3;
    m_detail->setText(QFontMetrics(m_detail->font()).elidedText(m_fullDetail, Qt::ElideMiddle, available));
}

QString SidebarAccountPopover::detailText() const
{
    return m_detail->text();
}

void SidebarAccountPopover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DesktopCompositing::shapeWhereNotBlended(this, rect(), AppRadius::medium);
}

void SidebarAccountPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ShellPainting::fillRounded(painter, rect(), AppRadius::medium, AppColor::raisedSurface());
    // A window has nothing outside its edge to paint on.
    ShellPainting::strokeRounded(painter, rect(), AppRadius::medium, AppColor::border(), 1, OutlineStroke::Lie::inside);
}

GettingStartedSidebarEntry::GettingStartedSidebarEntry(QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(56);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(QStringLiteral("打开开始使用指南"));
    PaintedAccessibility::setRole(this, QAccessible::Button);
    setAccessibleName(QStringLiteral("开始使用 Pallamo"));
    setAccessibleDescription(QStringLiteral("打开从一天到一周的使用指南"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
    row->setSpacing(AppSpacing::x3);
    auto* book = new QLabel(this);
    book->setFixedWidth(20);
    book->setAlignment(Qt::AlignCenter);
    book->setPixmap(AppIcons::symbol(QStringLiteral("book.pages"), AppColor::textPrimary(), 15, 2.0));
    row->addWidget(book, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(QStringLiteral("开始使用"), AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), this));
    m_subtitle = textLabel(QString(), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setMinimumWidth(1);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);
    // The row's spacing on both sides of a gap of at least 4 (a spacer takes none of its own).
    row->addSpacing(chevronGap - AppSpacing::x3);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(AppIcons::symbol(QStringLiteral("chevron.right"), AppColor::textFaint(), 11, 2.0));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GettingStartedSidebarEntry::setNextTopicTitle(const std::optional<QString>& title)
{
    const QString text = SidebarPresentation::gettingStartedSubtitle(title);
    // At most two lines; a longer title ends in an ellipsis on the second.
    const QFontMetrics metrics(m_subtitle->font());
    const int width = std::max(40, AppLayout::sidebarWidth - 2 * AppSpacing::x2 - 2 * AppSpacing::x3 - 20
            - AppSpacing::x3 - chevronGap - 11);
    QString shown = text;
    if (metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, text).height() > 2 * metrics.lineSpacing()) {
        QString cut = text;
        while (!cut.isEmpty()
            && metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, cut + QStringLiteral("…")).height()
                > 2 * metrics.lineSpacing())
            cut.chop(1);
        shown = cut + QStringLiteral("…");
    }
    m_subtitle->setText(shown);
    m_subtitleText = text;
}

QString GettingStartedSidebarEntry::subtitle() const
{
    return m_subtitleText;
}

void GettingStartedSidebarEntry::setPresented(bool presented)
{
    m_presented = presented;
    update();
}

void GettingStartedSidebarEntry::paintOutlinedShape(QPainter& painter) const
{
    const QColor fill = m_presented ? AppColor::selectionStrong() : m_hovered ? AppColor::tint2() : AppColor::controlTrack();
    ShellPainting::fillRounded(painter, rect(), AppRadius::small, fill);
    ShellPainting::strokeRounded(painter, rect(), AppRadius::small, AppColor::borderSoft());
}

void GettingStartedSidebarEntry::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
    ShellPainting::fillRounded(painter, QRectF(0, (height() - 24) / 2.0, 2, 24), 1, AppColor::temporalSignal());
    FocusRing::paint(painter, this, rect(), AppRadius::small);
}

void GettingStartedSidebarEntry::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void GettingStartedSidebarEntry::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void GettingStartedSidebarEntry::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void GettingStartedSidebarEntry::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Q_EMIT clicked();
    else
        QWidget::keyPressEvent(event);
}
