#include "ui/thoughts/ThoughtEditorRow.h"

#include "app/thoughts/ThoughtsStore.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/thoughts/ThoughtsDatePresentation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ThoughtEditorRow::ThoughtEditorRow(ThoughtsStore& store, const ThoughtItem& item, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_item(item)
    , m_handedOver(item.primaryText)
{
    setObjectName(QStringLiteral("thought-editor-row"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, AppSpacing::x5, 0, AppSpacing::x5);
    column->setSpacing(AppSpacing::x3);
    auto* source = new QHBoxLayout;
    source->setSpacing(AppSpacing::x2);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcons::symbol(ThoughtsPanelPresentation::iconName(item.kind), AppColor::textMuted(),
        AppUIFontSize::caption, devicePixelRatioF()));
    source->addWidget(icon);
    source->addWidget(DrawerPainting::label(item.sourceTitle, AppUIFontSize::caption, QFont::Medium,
                          AppColor::textMuted(), this),
        1);
    column->addLayout(source);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("thought-editor"));
    // Named by the source it edits, as the row's heading says.
    m_editor->setAccessibleName(item.sourceTitle);
    // Tab leaves the row for the next control; a thought never holds one typed as navigation.
    m_editor->setTabChangesFocus(true);
    m_editor->setPlainText(item.primaryText);
    m_editor->setFont(DrawerPainting::font(AppUIFontSize::body, QFont::Normal));
    m_editor->setMinimumHeight(item.kind == ThoughtSourceKind::morning ? 140 : 84);
    m_editor->setMaximumHeight(item.kind == ThoughtSourceKind::morning ? 220 : 160);
    m_editor->installEventFilter(this);
    column->addWidget(m_editor);
    m_issue
        = DrawerPainting::label(QString(), AppUIFontSize::caption, QFont::Normal, AppColor::danger(), this);
    m_issue->setObjectName(QStringLiteral("thought-issue"));
    column->addWidget(m_issue);
    outer->addLayout(column);
    connect(&m_store, &ThoughtsStore::thoughtsPersistenceIssueChanged, this, &ThoughtEditorRow::refreshIssue);
    refreshIssue();
}

QString ThoughtEditorRow::editorStyleSheet()
{
    return QStringLiteral("QPlainTextEdit#thought-editor { background: %1; border: none; border-radius: 6px; "
                          "padding: 12px; color: %2; }")
        .arg(AppColor::raisedSurface().name(), AppColor::textPrimary().name());
}

ThoughtEditorRow::~ThoughtEditorRow() { m_editor->removeEventFilter(this); }

bool ThoughtEditorRow::commit()
{
    const QString text = m_editor->toPlainText();
    if (text == m_handedOver && !m_retry)
        return false;
    m_retry = false;
    m_handedOver = text;
    m_store.updateThought(m_item.id, text);
    refreshIssue();
    return true;
}

bool ThoughtEditorRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        commit();
    return QWidget::eventFilter(watched, event);
}

void ThoughtEditorRow::refreshIssue()
{
    const auto& issue = m_store.thoughtsPersistenceIssue();
    const bool mine = issue && issue->sourceID == m_item.id;
    m_issue->setText(mine ? issue->message : QString());
    m_issue->setVisible(mine);
    // A failed save is retried by the next hand-over, even of the same text.
    if (mine)
        m_retry = true;
}

void ThoughtEditorRow::paintEvent(QPaintEvent*)
{
    // The rule lies over the row's bottom edge, inside its own height.
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
}
