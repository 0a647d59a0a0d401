#include "ui/thoughts/ThoughtEditorRow.h"

#include "ui/shell/KeyboardKeeper.h"
#include "app/thoughts/ThoughtsStore.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/thoughts/ThoughtsDatePresentation.h"

#include <QEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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
    // One line: a long title ends in an ellipsis.
    source->addWidget(new ClampedTextLabel(item.sourceTitle, DrawerPainting::font(AppUIFontSize::caption, QFont::Medium),
                          AppColor::textMuted(), 1, ClampedTextLabel::Elide::end, 0, this),
        1);
    column->addLayout(source);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("thought-editor"));
    // Named by the source it edits, as the row's heading says.
    m_editor->setAccessibleName(item.sourceTitle);
    KeyboardKeeper::markItemPart(m_editor,
        QString::number(int(item.id.kind)) + u' ' + item.id.localDateKey + u' ' + item.id.id.toString(),
        QStringLiteral("text"), KeyboardKeeper::Part::keeps);
    // Tab leaves the row for the next control; a thought never holds one typed as navigation.
    m_editor->setTabChangesFocus(true);
    m_editor->setPlainText(item.primaryText);
    m_editor->setFont(DrawerPainting::font(AppUIFontSize::body, QFont::Normal));
    // The editor grows with its text from its least height and never scrolls inside: the
    // reading column around it scrolls, and follows the caret.
    m_minimumEditorHeight = item.kind == ThoughtSourceKind::morning ? 140 : 84;
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setFixedHeight(m_minimumEditorHeight);
    m_editor->installEventFilter(this);
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &ThoughtEditorRow::fitEditorToText);
    // Once the grown editor is laid out in the column.
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this,
        [this] { QMetaObject::invokeMethod(this, &ThoughtEditorRow::showCaret, Qt::QueuedConnection); });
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
    // A new width wraps the text anew; a new height is the fit's own. The style gives the
    // editor its padding when it polishes it: only from then on is the chrome known.
    if (watched == m_editor
        && ((event->type() == QEvent::Resize
                && static_cast<QResizeEvent*>(event)->oldSize().width() != m_editor->width())
            || event->type() == QEvent::Polish || event->type() == QEvent::StyleChange))
        fitEditorToText();
    return QWidget::eventFilter(watched, event);
}

void ThoughtEditorRow::fitEditorToText()
{
    const QTextDocument* document = m_editor->document();
    const QAbstractTextDocumentLayout* layout = document->documentLayout();
    qreal text = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        text += layout->blockBoundingRect(block).height();
    // The frame and padding around the text, from the editor's own size: its viewport keeps
    // an earlier size until the editor is laid out, which would count as chrome.
    if (!m_editor->testAttribute(Qt::WA_WState_Polished))
        return;
    const int chrome = m_editor->height() - m_editor->maximumViewportSize().height();
    if (chrome < 0)
        return;
    const int height = std::max(m_minimumEditorHeight, int(std::ceil(text + 2 * document->documentMargin())) + chrome);
    if (height != m_editor->height())
        m_editor->setFixedHeight(height);
}

void ThoughtEditorRow::showCaret()
{
    if (m_editor->window()->focusWidget() != m_editor)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(m_editor))
            continue;
        const QRect caret = m_editor->cursorRect();
        const QPoint at = m_editor->viewport()->mapTo(area->widget(), caret.center());
        area->ensureVisible(at.x(), at.y(), 0, caret.height() / 2 + AppSpacing::x3);
        return;
    }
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
