#include "ui/weeklyfeedback/WeeklyFeedbackGrowingTextEdit.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/style/ReflectionWritingStyle.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <optional>
#include <utility>

namespace {
constexpr int textTop = 2;
}

int WeeklyFeedbackEditorLayout::height(const QString& text, int width)
{
    const QFont font = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setTextWidth(std::max(width, 1));
    document.setPlainText(text.isEmpty() ? QStringLiteral(" ") : text + QLatin1Char('\n'));
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    cursor.setBlockFormat(ReflectionWritingStyle::paragraphFormat());
    const double used = document.size().height();
    return std::max(minimumHeight, static_cast<int>(std::ceil(used)) + verticalTextInset);
}

namespace {

// The height an empty paragraph adds after a text in the measuring document; measured again
// when the body font changes with the application's.
double trailingLineHeight()
{
    static std::optional<std::pair<QFont, double>> measured;
    const QFont font = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
    if (!measured || measured->first != font) {
        const auto measure = [&font](const QString& text) {
            QTextDocument document;
            document.setDefaultFont(font);
            document.setDocumentMargin(0);
            document.setTextWidth(1000);
            document.setPlainText(text);
            QTextCursor cursor(&document);
            cursor.select(QTextCursor::Document);
            cursor.setBlockFormat(ReflectionWritingStyle::paragraphFormat());
            return document.size().height();
        };
        measured.emplace(font, measure(QStringLiteral("x\n")) - measure(QStringLiteral("x")));
    }
    return measured->second;
}

} // namespace

int WeeklyFeedbackGrowingTextEdit::fittingHeight(const QString& text, int width) const
{
    // The field has laid out this very text at this width already (it shows it): its own
    // document gives the height without a second layout of the whole text.
    if (text.isEmpty() || width != this->width() || width != viewport()->width() || toPlainText() != text)
        return WeeklyFeedbackEditorLayout::height(text, width);
    const double used = document()->size().height() - 2 * textTop + trailingLineHeight();
    return std::max(WeeklyFeedbackEditorLayout::minimumHeight,
        static_cast<int>(std::ceil(used)) + WeeklyFeedbackEditorLayout::verticalTextInset);
}

WeeklyFeedbackGrowingTextEdit::WeeklyFeedbackGrowingTextEdit(const QString& placeholder, QWidget* parent)
    : DailyReviewWritingTextEdit(parent)
    , m_placeholder(placeholder)
{
    // A judgment set from the store leaves a caret, not the old selection.
    setBoundSelection(BoundSelection::caretAtStart);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalTextMargin(textTop);
    // Tab leaves the field: a judgment has no use for tab characters.
    setTabChangesFocus(true);
    connect(this, &QTextEdit::textChanged, viewport(), qOverload<>(&QWidget::update));
}

void WeeklyFeedbackGrowingTextEdit::setPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    viewport()->update();
}

bool WeeklyFeedbackGrowingTextEdit::showsPlaceholder() const
{
    return document()->isEmpty() && !isComposing() && !m_placeholder.isEmpty();
}

void WeeklyFeedbackGrowingTextEdit::paintEvent(QPaintEvent* event)
{
    DailyReviewWritingTextEdit::paintEvent(event);
    if (!showsPlaceholder())
        return;
    QPainter painter(viewport());
    const QFont font = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
    painter.setFont(font);
    painter.setPen(AppColor::textFaint());
    painter.drawText(QPointF(0, textTop + QFontMetricsF(font).ascent()), m_placeholder);
}

void WeeklyFeedbackGrowingTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    DailyReviewWritingTextEdit::inputMethodEvent(event);
    viewport()->update();
}

void WeeklyFeedbackGrowingTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab reaches the editor as text; it leaves the field too, as Tab does.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(!back);
        event->accept();
        return;
    }
    DailyReviewWritingTextEdit::keyPressEvent(event);
}
