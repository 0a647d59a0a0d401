#include "ui/drawer/ProjectSelectionModal.h"

#include "ui/drawer/DrawerButtons.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSearchField.h"
#include "ui/drawer/ProjectSelectionPresentation.h"
#include "ui/drawer/SemanticChoiceButton.h"
#include "ui/style/AppColor.h"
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

SemanticSelectionModalShell::SemanticSelectionModalShell(const QString& title, const QString& placeholder, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(shellWidth, shellHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(54);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppSpacing::x5, 0, AppSpacing::x5, 0);
    QLabel* titleLabel = DrawerPainting::label(title, AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), header);
    titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    headerRow->addWidget(titleLabel);
    headerRow->addStretch(1);
    auto* close = new DrawerSymbolButton(QStringLiteral("xmark"), 26, AppUIFontSize::caption, AppColor::textMuted(), header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    headerRow->addWidget(close);
    column->addWidget(header);
    column->addWidget(DrawerPainting::hairline(AppColor::border(), this));

    auto* searchBox = new QWidget(this);
    auto* searchPad = new QVBoxLayout(searchBox);
    searchPad->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    m_search = new DrawerSearchField(placeholder, 34, true, AppUIFontSize::meta, searchBox);
    searchPad->addWidget(m_search);
    column->addWidget(searchBox);

    auto* scroll = DrawerPainting::scrollArea(this, true);
    m_content = new QWidget(scroll);
    m_content->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    m_rows->setSpacing(AppSpacing::x1);
    m_rows->addStretch(1);
    DrawerPainting::setScrollContent(scroll, m_content);
    column->addWidget(scroll, 1);

    connect(close, &QAbstractButton::clicked, this, &SemanticSelectionModalShell::closeRequested);
    connect(m_search, &DrawerSearchField::textChanged, this, &SemanticSelectionModalShell::queryChanged);
}

void SemanticSelectionModalShell::setRows(const std::vector<QWidget*>& rows)
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (QWidget* row : rows) {
        row->setParent(m_content);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

void SemanticSelectionModalShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
}

ProjectSelectionModal::ProjectSelectionModal(std::optional<QUuid> selectedThemeID, std::vector<Theme> themes,
    std::vector<ProjectAffinityRecommendation> recommendations, Callbacks callbacks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_selectedThemeID(selectedThemeID)
    , m_themes(std::move(themes))
    , m_recommendations(std::move(recommendations))
    , m_callbacks(std::move(callbacks))
{
    setWindowTitle(QStringLiteral("选择 Project"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new SemanticSelectionModalShell(QStringLiteral("选择 Project"), QStringLiteral("搜索或新建 Project"), this);
    layout->addWidget(m_shell);
    setFixedSize(m_shell->size());
    connect(m_shell, &SemanticSelectionModalShell::closeRequested, this, [this] {
        if (m_callbacks.close)
            m_callbacks.close();
    });
    connect(m_shell, &SemanticSelectionModalShell::queryChanged, this, [this](const QString& query) {
        m_query = query;
        rebuildRows();
    });
    rebuildRows();
    QTimer::singleShot(0, m_shell->searchField()->lineEdit(), [edit = m_shell->searchField()->lineEdit()] {
        // Not once the sheet closed meanwhile.
        if (edit->isVisible())
            edit->setFocus();
    });
}

void ProjectSelectionModal::setQuery(const QString& query)
{
    m_shell->searchField()->setText(query);
}

void ProjectSelectionModal::closeSheet()
{
    m_closing = true;
    close();
}

void ProjectSelectionModal::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QWidget::closeEvent(event); // not QDialog's, which would ask reject() first
        return;
    }
    event->ignore();
    reject();
}

void ProjectSelectionModal::reject()
{
    // Escape: the platform's way out, the same as the close button.
    if (m_callbacks.close)
        m_callbacks.close();
}

void ProjectSelectionModal::rebuildRows()
{
    const auto presentation = ProjectSelectionPresentation::make(m_themes, m_recommendations, m_query);
    std::vector<QWidget*> rows;
    if (presentation.creationName) {
        auto* create = SemanticChoiceButton::createChoice(*presentation.creationName);
        const QString name = *presentation.creationName;
        connect(create, &QAbstractButton::clicked, this, [this, name] {
            if (m_callbacks.onCreate)
                m_callbacks.onCreate(name);
        });
        rows.push_back(create);
    }
    if (presentation.showsUnassigned) {
        auto* none = new SemanticChoiceButton(QStringLiteral("不设置 Project"), !m_selectedThemeID, true);
        connect(none, &QAbstractButton::clicked, this, [this] {
            if (m_callbacks.onSelect)
                m_callbacks.onSelect(std::nullopt);
        });
        rows.push_back(none);
    }
    auto addSection = [&](const QString& title, const std::vector<Theme>& themes) {
        if (themes.empty())
            return;
        rows.push_back(SemanticChoiceButton::sectionTitle(title));
        for (const Theme& theme : themes) {
            auto* row = new SemanticChoiceButton(theme.name, m_selectedThemeID == theme.id, false);
            const QUuid id = theme.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] {
                if (m_callbacks.onSelect)
                    m_callbacks.onSelect(id);
            });
            rows.push_back(row);
        }
    };
    addSection(QStringLiteral("建议"), presentation.recommended);
    addSection(QStringLiteral("全部 Project"), presentation.others);
    m_shell->setRows(rows);
}
