#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/DrawerButtons.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSearchField.h"
#include "ui/drawer/ProjectAllocationRatioBar.h"
#include "ui/drawer/SemanticChoiceButton.h"
#include "ui/drawer/SemanticSelectionQuery.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QString percentText(long long percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

// A project row of the editor: colour stripe, name and percentage as one button, then the
// optional remove button. The box is painted here so the whole row reads as one control.
class AllocationRowFrame : public OutlinedBox {
public:
    explicit AllocationRowFrame(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::small, AppColor::tint3(), AppColor::border(), parent)
    {
    }
};

class ColorStripe : public QWidget {
public:
    ColorStripe(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(std::move(color))
    {
        setFixedSize(4, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerPainting::roundedRect(painter, QRectF(rect()), 1, m_color);
    }

private:
    QColor m_color;
};

// The row's main button: the name on the left, the percentage on the right.
class RowMainButton : public QAbstractButton {
public:
    RowMainButton(const QString& name, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAccessibleName(name);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(AppSpacing::x3);
        m_name = DrawerPainting::oneLineLabel(name, AppUIFontSize::meta, QFont::DemiBold, AppColor::textPrimary(), this);
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_name, 1);
        // The row's 12 on both sides of the flexible space: the name is cut 24 before the percentage.
        row->addSpacing(AppSpacing::x3);
        m_percent = DrawerPainting::label({}, AppUIFontSize::meta, QFont::DemiBold, AppColor::textPrimary(), this);
        m_percent->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::DemiBold, true));
        m_percent->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_percent->setObjectName(QStringLiteral("percent"));
        row->addWidget(m_percent);
    }
    QLabel* percentLabel() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The ring lies outside the button, where the row's box draws: drawn there for it.
        QPainter painter(this);
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    }

private:
    QLabel* m_name = nullptr;
    QLabel* m_percent = nullptr;
};

} // namespace

TimeBlockProjectAllocationModal::TimeBlockProjectAllocationModal(const TimeBlock& block, std::vector<Theme> themes,
    std::vector<ProjectAffinityRecommendation> recommendations, ProjectAllocationModalModel::Callbacks callbacks,
    QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_model(block, std::move(themes), std::move(recommendations), std::move(callbacks))
{
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(70);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppSpacing::x5, 0, AppSpacing::x5, 0);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(AppSpacing::x1);
    titles->addStretch(1);
    m_title = DrawerPainting::label({}, AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), header);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    titles->addWidget(m_title);
    titles->addWidget(DrawerPainting::label(QStringLiteral("一个时间块最多分配给两个 Project"), AppUIFontSize::micro,
        QFont::Normal, AppColor::textFaint(), header));
    titles->addStretch(1);
    headerRow->addLayout(titles);
    // The row's own spacing on both sides of the flexible space (a spacer takes none of its own).
    headerRow->addSpacing(headerRow->spacing());
    headerRow->addStretch(1);
    auto* close = new DrawerSymbolButton(QStringLiteral("xmark"), 26, AppUIFontSize::caption, AppColor::textMuted(), header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QAbstractButton::clicked, this, [this] { m_model.cancel(); });
    headerRow->addWidget(close);
    column->addWidget(header);
    column->addWidget(DrawerPainting::hairline(AppColor::border(), this));

    m_pageHost = new QVBoxLayout();
    m_pageHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pageHost, 1);

    column->addWidget(DrawerPainting::hairline(AppColor::border(), this));
    m_footerHost = new QWidget(this);
    m_footerHost->setFixedHeight(66);
    m_footer = new QHBoxLayout(m_footerHost);
    m_footer->setContentsMargins(AppSpacing::x5, 0, AppSpacing::x5, 0);
    m_footer->setSpacing(AppSpacing::x2);
    column->addWidget(m_footerHost);
    rebuild();
}

void TimeBlockProjectAllocationModal::closeSheet()
{
    m_closing = true;
    close();
}

void TimeBlockProjectAllocationModal::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QWidget::closeEvent(event); // not QDialog's, which would ask reject() first
        return;
    }
    event->ignore();
    reject();
}

void TimeBlockProjectAllocationModal::reject()
{
    m_model.cancel();
}

void TimeBlockProjectAllocationModal::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), 0, AppColor::panel(), AppColor::border());
}

void TimeBlockProjectAllocationModal::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

void TimeBlockProjectAllocationModal::act(const std::function<void()>& action)
{
    action();
    rebuild();
}

void TimeBlockProjectAllocationModal::rebuild()
{
    m_title->setText(m_model.modalTitle());
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_search = nullptr;
    m_ratioBar = nullptr;
    m_primaryPercent = nullptr;
    m_secondaryPercent = nullptr;
    m_listRows = nullptr;
    m_page = m_model.selectionTarget() ? buildSelector() : buildEditor();
    m_pageHost->addWidget(m_page);
    m_page->show();
    rebuildFooter();
    if (m_search)
        QTimer::singleShot(0, m_search->lineEdit(), [edit = m_search->lineEdit()] {
            // Not once the sheet closed meanwhile.
            if (edit->isVisible())
                edit->setFocus();
        });
    else if (auto* confirm = m_footerHost->findChild<QWidget*>(QStringLiteral("confirmButton")))
        QTimer::singleShot(0, confirm, [confirm] {
            if (confirm->isVisible())
                confirm->setFocus();
        });
}

QWidget* TimeBlockProjectAllocationModal::projectRow(const Theme& theme, long long percent,
    ProjectAllocationSelectionTarget target, bool canRemove, QLabel** percentLabel)
{
    auto* frame = new AllocationRowFrame();
    frame->setFixedHeight(48);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
    row->setSpacing(AppSpacing::x3);
    row->addWidget(new ColorStripe(AppColor::projectColor(theme.colorToken), frame));
    auto* main = new RowMainButton(theme.name, frame);
    main->setObjectName(target == ProjectAllocationSelectionTarget::primary ? QStringLiteral("primaryRow")
                                                                          : QStringLiteral("secondaryRow"));
    main->percentLabel()->setText(percentText(percent));
    *percentLabel = main->percentLabel();
    connect(main, &QAbstractButton::clicked, this, [this, target] { act([&] { m_model.openSelector(target); }); });
    row->addWidget(main, 1);
    if (canRemove) {
        auto* remove = new DrawerSymbolButton(QStringLiteral("xmark"), 24, 10, AppColor::textMuted(), frame);
        remove->setObjectName(QStringLiteral("removeSecondary"));
        remove->setToolTip(QStringLiteral("移除 ") + theme.name);
        remove->setAccessibleName(QStringLiteral("移除 ") + theme.name);
        connect(remove, &QAbstractButton::clicked, this, [this] { act([&] { m_model.removeSecondary(); }); });
        row->addWidget(remove);
    }
    return frame;
}

QWidget* TimeBlockProjectAllocationModal::buildEditor()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    column->setSpacing(AppSpacing::x4);
    const auto primary = m_model.primaryTheme();
    const auto secondary = m_model.secondaryTheme();
    if (primary) {
        column->addWidget(projectRow(*primary, m_model.displayedPrimaryPercent(), ProjectAllocationSelectionTarget::primary,
            false, &m_primaryPercent));
    }
    if (secondary) {
        column->addWidget(projectRow(*secondary, 100 - m_model.displayedPrimaryPercent(),
            ProjectAllocationSelectionTarget::secondary, true, &m_secondaryPercent));
        auto* split = new QVBoxLayout();
        split->setSpacing(AppSpacing::x3);
        auto* headline = new QHBoxLayout();
        headline->addWidget(DrawerPainting::label(
            QStringLiteral("时间分配"), AppUIFontSize::meta, QFont::DemiBold, AppColor::textPrimary(), page));
        // The row takes the column's 12, on both sides of its flexible space.
        headline->addSpacing(AppSpacing::x3);
        headline->addStretch(1);
        headline->addWidget(DrawerPainting::label(
            QStringLiteral("总和始终为 100%"), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), page));
        split->addLayout(headline);
        m_ratioBar = new ProjectAllocationRatioBar(page);
        m_ratioBar->setPrimaryFraction(m_model.primaryFraction());
        m_ratioBar->setPrimaryColor(primary ? AppColor::projectColor(primary->colorToken) : AppColor::projectNeutral());
        m_ratioBar->setSecondaryColor(AppColor::projectColor(secondary->colorToken));
        m_ratioBar->setInteractive(true);
        connect(m_ratioBar, &ProjectAllocationRatioBar::fractionChangeRequested, this,
            &TimeBlockProjectAllocationModal::applyFraction);
        split->addWidget(m_ratioBar);
        column->addLayout(split);
    }
    const auto addButton = m_model.editorAddButton();
    if (addButton != ProjectAllocationModalModel::AddButton::none) {
        const bool choosePrimary = addButton == ProjectAllocationModalModel::AddButton::choosePrimary;
        auto* add = new ProjectAllocationAddButton(
            choosePrimary ? QStringLiteral("选择 Project") : QStringLiteral("添加第二个 Project"), page);
        add->setObjectName(QStringLiteral("addButton"));
        connect(add, &QAbstractButton::clicked, this, [this, choosePrimary] {
            act([&] {
                if (choosePrimary)
                    m_model.openSelector(ProjectAllocationSelectionTarget::primary);
                else
                    m_model.addSecondary();
            });
        });
        column->addWidget(add);
    }
    column->addStretch(1);
    return page;
}

void TimeBlockProjectAllocationModal::applyFraction(double fraction)
{
    m_model.setPrimaryFraction(fraction);
    if (m_ratioBar)
        m_ratioBar->setPrimaryFraction(m_model.primaryFraction());
    const long long percent = m_model.displayedPrimaryPercent();
    if (m_primaryPercent)
        m_primaryPercent->setText(percentText(percent));
    if (m_secondaryPercent)
        m_secondaryPercent->setText(percentText(100 - percent));
}

QWidget* TimeBlockProjectAllocationModal::buildSelector()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* searchBox = new QWidget(page);
    auto* searchPad = new QVBoxLayout(searchBox);
    searchPad->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    m_search = new DrawerSearchField(QStringLiteral("搜索或新建 Project"), 36, false, 14, searchBox);
    m_search->setText(m_model.query());
    searchPad->addWidget(m_search);
    column->addWidget(searchBox);
    connect(m_search, &DrawerSearchField::textChanged, this, [this](const QString& text) {
        m_model.setQuery(text);
        rebuildList();
    });

    auto* scroll = DrawerPainting::scrollArea(page, true);
    m_listContent = new QWidget(scroll);
    m_listContent->setAutoFillBackground(false);
    m_listRows = new QVBoxLayout(m_listContent);
    m_listRows->setContentsMargins(AppSpacing::x4, 0, AppSpacing::x4, AppSpacing::x4);
    m_listRows->setSpacing(AppSpacing::x1);
    DrawerPainting::setScrollContent(scroll, m_listContent);
    column->addWidget(scroll, 1);
    rebuildList();
    return page;
}

void TimeBlockProjectAllocationModal::rebuildList()
{
    if (!m_listRows)
        return;
    clearLayout(m_listRows);
    if (const auto name = m_model.creationName()) {
        auto* create = SemanticChoiceButton::createChoice(*name, m_listContent);
        create->setObjectName(QStringLiteral("createChoice"));
        connect(create, &QAbstractButton::clicked, this, [this] { act([&] { m_model.createFromQuery(); }); });
        m_listRows->addWidget(create);
    }
    if (m_model.showsUnsetChoice()) {
        auto* none = new SemanticChoiceButton(
            QStringLiteral("不设置 Project"), !m_model.primaryThemeID().has_value(), true, m_listContent);
        none->setObjectName(QStringLiteral("noProject"));
        connect(none, &QAbstractButton::clicked, this, [this] { act([&] { m_model.chooseNoProject(); }); });
        m_listRows->addWidget(none);
    }
    if (m_model.showsAddSecondaryInSelector()) {
        auto* holder = new QWidget(m_listContent);
        auto* pad = new QVBoxLayout(holder);
        pad->setContentsMargins(0, 0, 0, AppSpacing::x2);
        auto* add = new ProjectAllocationAddButton(QStringLiteral("添加第二个 Project"), holder);
        add->setObjectName(QStringLiteral("addButton"));
        connect(add, &QAbstractButton::clicked, this, [this] { act([&] { m_model.addSecondary(); }); });
        pad->addWidget(add);
        m_listRows->addWidget(holder);
    }
    m_listRows->addWidget(SemanticChoiceButton::sectionTitle(QStringLiteral("全部 Project"), m_listContent));
    const auto selected = m_model.selectedID(m_model.selectionTarget());
    for (const Theme& theme : m_model.filteredThemes()) {
        auto* row = new SemanticChoiceButton(theme.name, selected == theme.id, false, m_listContent);
        row->setObjectName(QStringLiteral("theme:") + theme.id.toString(QUuid::WithoutBraces).toUpper());
        connect(row, &QAbstractButton::clicked, this, [this, theme] { act([&] { m_model.choose(theme); }); });
        m_listRows->addWidget(row);
    }
    m_listRows->addStretch(1);
}

void TimeBlockProjectAllocationModal::rebuildFooter()
{
    clearLayout(m_footer);
    if (m_model.showsBack()) {
        auto* back = new InspectorButton(InspectorButtonKind::detailAction, QStringLiteral("返回"), {}, false, m_footerHost);
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QAbstractButton::clicked, this, [this] { act([&] { m_model.back(); }); });
        m_footer->addWidget(back);
    }
    // The footer's 8 on both sides of the flexible space (and 8 at the row's start without "返回").
    m_footer->addSpacing(AppSpacing::x2);
    m_footer->addStretch(1);
    auto* cancel = new InspectorButton(InspectorButtonKind::detailAction, QStringLiteral("取消"), {}, false, m_footerHost);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_model.cancel(); });
    m_footer->addWidget(cancel);
    if (m_model.showsConfirm()) {
        auto* confirm = new InspectorButton(InspectorButtonKind::detailAction, QStringLiteral("确认分配"), {}, true, m_footerHost);
        confirm->setObjectName(QStringLiteral("confirmButton"));
        connect(confirm, &QAbstractButton::clicked, this, [this] { m_model.confirm(); });
        m_footer->addWidget(confirm);
    }
}
