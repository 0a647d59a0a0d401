#include "ui/dailyclose/DailyHandoffWritingFields.h"

#include "app/dailyclose/DailyCloseStore.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/style/ReflectionWritingDocumentLayout.h"
#include "ui/style/ReflectionWritingStyle.h"

#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QVBoxLayout>

// --- editor ---

DailyReviewWritingTextEdit::DailyReviewWritingTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long text scrolls under an overlay scroller, never Qt's own bar with its arrows.
    new OverlayScrollBar(this);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab is navigation here: it moves on to the next control and never enters the text.
    setTabChangesFocus(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    QPalette p = palette();
    p.setColor(QPalette::Text, AppColor::textPrimary());
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    applyStyle();
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            Q_EMIT textEdited(toPlainText());
    });
}

void DailyReviewWritingTextEdit::applyStyle()
{
    const bool blocked = blockSignals(true);
    ReflectionWritingStyle::apply(this, DrawerPainting::font(AppUIFontSize::body, QFont::Normal), AppColor::textPrimary());
    // The text sits 8 px (or the margin set) below the top and above the bottom, flush left and right.
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(0);
    frame.setRightMargin(0);
    frame.setTopMargin(m_verticalMargin);
    frame.setBottomMargin(m_verticalMargin);
    document()->rootFrame()->setFrameFormat(frame);
    blockSignals(blocked);
}

void DailyReviewWritingTextEdit::setVerticalTextMargin(int margin)
{
    m_verticalMargin = margin;
    applyStyle();
}

void DailyReviewWritingTextEdit::setBoundText(const QString& text)
{
    if (m_composing || text == toPlainText())
        return;
    QTextCursor cursor = textCursor();
    const int location = cursor.selectionStart();
    const int length = cursor.selectionEnd() - cursor.selectionStart();
    m_settingText = true;
    setPlainText(text);
    applyStyle();
    m_settingText = false;
    const int n = int(text.size());
    const int start = std::min(location, n);
    const int end = m_boundSelection == BoundSelection::caretAtStart ? start : start + std::min(n - start, length);
    cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void DailyReviewWritingTextEdit::reportFocus(bool focused)
{
    QPointer<DailyReviewWritingTextEdit> self(this);
    QTimer::singleShot(0, this, [self, focused] {
        if (self)
            Q_EMIT self->focusReported(focused);
    });
}

void DailyReviewWritingTextEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    reportFocus(true);
}

void DailyReviewWritingTextEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    reportFocus(false);
}

void DailyReviewWritingTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab reaches the editor past the focus chain; it moves focus like Tab.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(!back);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void DailyReviewWritingTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    m_composing = !event->preeditString().isEmpty();
    QTextEdit::inputMethodEvent(event);
}

bool DailyReviewWritingTextEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void DailyReviewWritingTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Pasted text takes the reflection style, whatever it carried.
    if (source->hasText())
        textCursor().insertText(source->text(), ReflectionWritingStyle::characterFormat(
                                                    DrawerPainting::font(AppUIFontSize::body, QFont::Normal),
                                                    AppColor::textPrimary()));
}

// --- field ---

DailyReviewTextField::DailyReviewTextField(
    const QString& title, const QString& prompt, int height, Binding binding, QWidget* parent)
    : QWidget(parent)
    , m_binding(std::move(binding))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x3);
    column->addWidget(DrawerPainting::label(title, AppUIFontSize::body, QFont::DemiBold, AppColor::textMuted(), this));
    auto* area = new QWidget(this);
    area->setFixedHeight(height);
    area->setAccessibleName(title);
    m_editor = new DailyReviewWritingTextEdit(area);
    m_editor->setAccessibleName(title);
    // Every line the field draws follows the reflection rhythm, an empty one too.
    m_editor->document()->setDocumentLayout(new ReflectionWritingDocumentLayout(m_editor->document(),
        ReflectionWritingLayout(DrawerPainting::font(AppUIFontSize::body, QFont::Normal), ReflectionWritingStyle::lineSpacing)));
    m_prompt = DrawerPainting::label(prompt, AppUIFontSize::body, QFont::Normal, AppColor::textFaint(), area);
    m_prompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_prompt->setWordWrap(true);
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_editor, 0, 0);
    // As wide as the field: the prompt wraps only at the editor's own width.
    stack->addWidget(m_prompt, 0, 0, Qt::AlignTop);
    m_prompt->setContentsMargins(0, 8, 0, 0);
    column->addWidget(area);
    connect(m_editor, &DailyReviewWritingTextEdit::textEdited, this, [this](const QString& text) {
        if (m_binding.set)
            m_binding.set(text);
        // A refused write (no draft) shows what the store holds.
        refresh();
    });
    connect(m_editor, &DailyReviewWritingTextEdit::focusReported, this, [this](bool focused) {
        m_focused = focused;
        updatePrompt();
    });
    refresh();
}

void DailyReviewTextField::refresh()
{
    m_editor->setBoundText(m_binding.get ? m_binding.get() : QString());
    updatePrompt();
}

void DailyReviewTextField::updatePrompt()
{
    m_prompt->setVisible(m_editor->toPlainText().isEmpty() && !m_focused);
}

// --- section ---

QString DailyHandoffWritingFields::progressText(const DailyCloseStore& store)
{
    const auto& draft = store.dailyHandoffDraft();
    if (draft && draft->progressDecision && draft->progressDecision->kind == DailyProgressDecision::Kind::text)
        return draft->progressDecision->text;
    return {};
}

void DailyHandoffWritingFields::setProgressText(DailyCloseStore& store, const QString& text)
{
    auto draft = store.dailyHandoffDraft();
    if (!draft)
        return;
    draft->progressDecision = DailyProgressDecision::makeText(text);
    store.setDailyHandoffDraft(std::move(draft));
}

QString DailyHandoffWritingFields::signalText(const DailyCloseStore& store)
{
    const auto& draft = store.dailyHandoffDraft();
    return draft ? draft->signalText : QString();
}

void DailyHandoffWritingFields::setSignalText(DailyCloseStore& store, const QString& text)
{
    auto draft = store.dailyHandoffDraft();
    if (!draft)
        return;
    draft->signalText = text;
    store.setDailyHandoffDraft(std::move(draft));
}

DailyHandoffWritingFields::DailyHandoffWritingFields(DailyCloseStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("dailyHandoffWritingFields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    column->setSpacing(0);
    column->addWidget(
        DrawerPainting::label(QStringLiteral("留下今天"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), this));
    column->addSpacing(AppSpacing::x5);
    m_progress = new DailyReviewTextField(QStringLiteral("推进与收获"), QStringLiteral("今天有哪些变化、结果，或更清楚的下一步？"), 72,
        { [this] { return progressText(m_store); }, [this](const QString& text) { setProgressText(m_store, text); } }, this);
    m_progress->setObjectName(QStringLiteral("progressField"));
    column->addWidget(m_progress);
    column->addSpacing(AppSpacing::x5);
    m_signal = new DailyReviewTextField(QStringLiteral("值得记住"), QStringLiteral("有什么意外、阻力、反馈或想法，值得以后回来看看？"), 64,
        { [this] { return signalText(m_store); }, [this](const QString& text) { setSignalText(m_store, text); } }, this);
    m_signal->setObjectName(QStringLiteral("signalField"));
    column->addWidget(m_signal);
    connect(&store, &DailyCloseStore::dailyHandoffDraftChanged, this, [this] {
        m_progress->refresh();
        m_signal->refresh();
    });
}

void DailyHandoffWritingFields::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::raisedSurface(), AppColor::borderSoft());
}

void DailyHandoffWritingFields::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}
