#include "ui/ivra/IvraConversationPanel.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/PopupAnchor.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"
#include "ui/controls/LabelInsets.h"

#include "app/ivra/IvraPanelPresentation.h"
#include "app/ivra/IvraRuntime.h"
#include "core/ivra/IvraConversationTextPresentation.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/AppLoadingIndicator.h"
#include "ui/controls/SpacedPlainText.h"
#include "ui/controls/ShownTextFit.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/icons/AppIcons.h"
#include "ui/ivra/IvraArtwork.h"
#include "ui/ivra/IvraControls.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

using Mode = IvraConversationPresentationMode;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// The card: raised surface, rounded 6, a 1 px selection border; its content is clipped.
class Card final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Clipped to the card: at a scale of 2 the line's inner half shows.
        DrawerPainting::roundedRect(
            painter, QRectF(rect()), AppRadius::small, AppColor::raisedSurface(), AppColor::selectionBorder());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), AppRadius::small, AppRadius::small);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

// The composer's frame: track fill, border brighter while the editor has focus.
class ComposerFrame final : public QWidget, public OutlinedControl {
public:
    using QWidget::QWidget;
    bool focused = false;
    void setFocused(bool on)
    {
        focused = on;
        update();
        updateOutlineBehind(this);
    }
    void paintOutlinedShape(QPainter& painter) const override
    {
        DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, withAlpha(AppColor::controlTrack(), 0.72),
            focused ? withAlpha(AppColor::controlFocus(), 0.52) : withAlpha(AppColor::controlBorder(), 0.68));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        keepOutlineBehind(this);
        QPainter painter(this);
        paintOutlinedShape(painter);
    }
};

// The send button: an arrow on a circle, filled only while sending is possible.
class SendButton final : public QToolButton, public OutlinedControl {
public:
    explicit SendButton(QWidget* parent)
        : QToolButton(parent)
    {
        setFixedSize(26, 26);
        setToolTip(QStringLiteral("发送"));
        setAccessibleName(QStringLiteral("发送"));
        // The key that sends is told to the screen reader; the composer's hint shows it.
        setAccessibleDescription(IvraPanelPresentation::sendHint);
        setFocusPolicy(Qt::StrongFocus);
    }
    void paintOutlinedShape(QPainter& painter) const override
    {
        const bool on = isEnabled();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(on ? AppColor::action() : QColor(Qt::transparent));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(rect()));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(on ? AppColor::controlBorder() : AppColor::borderSoft(), 1));
        painter.drawEllipse(OutlineStroke::strokeRect(painter, QRectF(rect()), 1));
        painter.restore();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            updateOutlineBehind(this);
        QToolButton::changeEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const bool on = isEnabled();
        keepOutlineBehind(this);
        paintOutlinedShape(painter);
        FocusRing::paint(painter, this, QRectF(rect()), width() / 2.0);
        const QColor arrow = on ? AppColor::textPrimary() : withAlpha(AppColor::textFaint(), 0.55);
        const QPixmap icon = AppIcons::symbol(QStringLiteral("arrow.up"), arrow, 12, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - 12) / 2.0, (height() - 12) / 2.0), icon);
    }
};

// A scroll area that shows the card through it.
void transparent(QScrollArea* area)
{
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    QPalette colours = area->palette();
    colours.setColor(QPalette::Window, Qt::transparent);
    colours.setColor(QPalette::Base, Qt::transparent);
    area->setPalette(colours);
    area->viewport()->setPalette(colours);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                       "QScrollArea > QWidget > QWidget { background: transparent; }"));
}

// "Ivra" with the figure beside it. The figure is painted by the box, so a screen reader
// finds only the name.
class IdentityBox final : public QWidget {
public:
    explicit IdentityBox(QWidget* parent)
        : QWidget(parent)
    {
        if (const auto& mark = IvraArtwork::speakerMark())
            m_mark = mark->scaled(QSize(44, 44), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    bool hasMark() const { return !m_mark.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_mark.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        QSizeF size = QSizeF(m_mark.size()).scaled(QSizeF(22, 22), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(QPointF((22 - size.width()) / 2, (height() - size.height()) / 2), size), m_mark,
            QRectF(m_mark.rect()));
    }

private:
    QPixmap m_mark;
};

// One line of outside text, cut at its end with an ellipsis where the room runs out.
class OneLineLabel final : public QLabel {
public:
    OneLineLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Assistive tools read the whole text, not the cut one shown.
        setAccessibleName(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(ShownTextFit::elided(fontMetrics(), m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

QWidget* identity(QWidget* parent)
{
    auto* box = new IdentityBox(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::x1);
    if (box->hasMark()) {
        // The painted figure, then the row's 4 before the name (a spacer takes none of its own).
        row->addSpacing(22 + AppSpacing::x1);
        box->setMinimumHeight(22);
    }
    row->addWidget(IvraControls::label(QStringLiteral("Ivra"), AppUIFontSize::caption, QFont::DemiBold, AppColor::textPrimary(), box));
    return box;
}

} // namespace

void IvraComposerEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)
        && trySend && trySend()) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void IvraComposerEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void IvraComposerEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

IvraMessageRow::IvraMessageRow(std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x2);
    m_role = IvraControls::label({}, AppUIFontSize::micro, QFont::DemiBold, AppColor::textMuted(), this);
    column->addWidget(m_role);
    m_body = IvraControls::label({}, AppUIFontSize::caption, QFont::Normal, AppColor::textPrimary(), this);
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_body);

    m_pending = new QWidget(this);
    auto* pending = new QHBoxLayout(m_pending);
    pending->setContentsMargins(0, 0, 0, 0);
    pending->setSpacing(AppSpacing::x2);
    auto* spinner = new AppLoadingIndicator(AppControlSize::small, m_pending);
    spinner->setTint(AppColor::projectTeal());
    pending->addWidget(spinner);
    pending->addWidget(IvraControls::label(QStringLiteral("正在梳理本地事实"), AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), m_pending));
    pending->addStretch(1);
    column->addWidget(m_pending);

    m_unavailable = new QWidget(this);
    auto* unavailable = new QHBoxLayout(m_unavailable);
    unavailable->setContentsMargins(0, 0, 0, 0);
    unavailable->setSpacing(AppSpacing::x2);
    m_unavailableText = IvraControls::label({}, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), m_unavailable);
    unavailable->addWidget(m_unavailableText);
    m_retry = IvraControls::textButton(QStringLiteral("重试"), AppColor::projectTeal(), std::move(retry), m_unavailable);
    unavailable->addWidget(m_retry);
    unavailable->addStretch(1);
    column->addWidget(m_unavailable);

    m_sources = IvraControls::label({}, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), this);
    LabelInsets::set(m_sources, QMargins(0, AppSpacing::x1, 0, 0));
    column->addWidget(m_sources);
}

void IvraMessageRow::setMessage(const IvraMessage& message, bool isTurnInFlight, bool offersRetry)
{
    if (m_shown == message && m_shownInFlight == isTurnInFlight && m_shownRetry == offersRetry)
        return;
    m_shown = message;
    m_shownInFlight = isTurnInFlight;
    m_shownRetry = offersRetry;
    const bool isUser = message.role == IvraMessageRole::user;
    m_role->setText(isUser ? QStringLiteral("你") : QStringLiteral("Ivra"));
    IvraControls::setColor(m_role, isUser ? AppColor::textMuted() : AppColor::projectTeal());
    m_bodyText = IvraConversationTextPresentation::visibleBody(message);
    setSpacedPlainText(m_body, m_bodyText, isUser ? 3 : 5);
    m_pending->setVisible(isUser && message.state == IvraMessageState::pending);
    m_unavailable->setVisible(isUser && message.state == IvraMessageState::unavailable);
    m_unavailableText->setText(IvraConversationTextPresentation::unavailableText(message.errorCategory));
    m_retry->setVisible(offersRetry);
    m_retry->setEnabled(!isTurnInFlight);
    const auto summary = isUser ? std::nullopt : IvraConversationTextPresentation::sourceSummary(message);
    m_sources->setVisible(summary.has_value());
    m_sources->setText(summary.value_or(QString()));
}

IvraConversationPanel::IvraConversationPanel(IvraRuntime& runtime, const IvraConversationProjection& projection,
    const IvraSurfaceContext& surface, bool initiallyShowsHistory, QWidget* parent)
    : QWidget(parent)
    , m_runtime(runtime)
    , m_projection(projection)
    , m_surface(surface)
    , m_showsHistory(initiallyShowsHistory)
{
    setFocusPolicy(Qt::StrongFocus);
    // The panel itself holds the keyboard when its composer gives it up (a send, a change of
    // form), so Escape still reaches it; named, it is a place the keyboard may stay.
    setAccessibleName(QStringLiteral("Ivra"));
    m_card = new Card(this);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_forms = new QStackedWidget(m_card);
    cardLayout->addWidget(m_forms);

    // The one composer, moved between the two forms.
    auto* frame = new ComposerFrame(this);
    m_composer = frame;
    auto* composerRow = new QHBoxLayout(frame);
    composerRow->setContentsMargins(AppSpacing::x2, 2, AppSpacing::x2, 2);
    composerRow->setSpacing(AppSpacing::x2);
    auto* area = new QWidget(frame);
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setContentsMargins(AppSpacing::x1, AppSpacing::x1, AppSpacing::x1, AppSpacing::x1);
    m_editor = new IvraComposerEdit(area);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new OverlayScrollBar(m_editor);
    m_editor->setTabChangesFocus(true);
    m_editor->setAccessibleDescription(IvraPanelPresentation::sendHint);
    QFont editorFont = m_editor->font();
    editorFont.setPixelSize(AppUIFontSize::caption);
    m_editor->setFont(editorFont);
    m_editor->document()->setDocumentMargin(2);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; border: none; }")
                                .arg(AppColor::textPrimary().name()));
    areaLayout->addWidget(m_editor, 0, 0);
    m_placeholder = IvraControls::label({}, AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), area);
    LabelInsets::set(m_placeholder, QMargins(2, 2, 2, 2));
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    areaLayout->addWidget(m_placeholder, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    m_keyHint = IvraControls::label(QStringLiteral("Ctrl+Return 发送"), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), area);
    LabelInsets::set(m_keyHint, QMargins(2, 2, 2, 2));
    m_keyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    areaLayout->addWidget(m_keyHint, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    composerRow->addWidget(area, 1);
    m_sendButton = new SendButton(frame);
    KeyboardKeeper::markItemPart(m_sendButton, QStringLiteral("composer"), QStringLiteral("send"), KeyboardKeeper::Part::changes);
    composerRow->addWidget(m_sendButton, 0, Qt::AlignBottom);
    m_editor->trySend = [this] {
        if (!IvraPanelPresentation::canSend(composerText(), m_projection))
            return false;
        send(composerText());
        return true;
    };
    connect(m_sendButton, &QToolButton::clicked, this, [this] {
        if (IvraPanelPresentation::canSend(composerText(), m_projection))
            send(composerText());
    });
    connect(m_editor, &QPlainTextEdit::textChanged, this, &IvraConversationPanel::updateComposerState);
    connect(m_editor, &IvraComposerEdit::focusChanged, this, [this, frame](bool focused) {
        m_composerFocused = focused;
        frame->setFocused(focused);
        updateComposerState();
    });

    buildCompact();
    buildExpanded();
    refresh(true);
    m_wasExpanded = isExpanded();
}

void IvraConversationPanel::changeKeepingKeyboardOnHeader(const QString& help, const std::function<void()>& change)
{
    const bool held = isAncestorOf(QApplication::focusWidget());
    if (held)
        setFocus(Qt::OtherFocusReason);
    change();
    if (!held)
        return;
    // Once the form the change shows is built.
    QTimer::singleShot(0, this, [this, help] {
        QToolButton* button = headerButton(help);
        if (button && hasFocus() && button->isVisible())
            button->setFocus(Qt::OtherFocusReason);
    });
}

QToolButton* IvraConversationPanel::headerButton(const QString& help) const
{
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (button->toolTip() == help && button->isVisibleTo(const_cast<IvraConversationPanel*>(this)))
            return button;
    }
    return nullptr;
}

void IvraConversationPanel::buildCompact()
{
    m_compact = new QWidget(m_forms);
    auto* column = new QVBoxLayout(m_compact);
    column->setContentsMargins(AppSpacing::x4, AppSpacing::x3, AppSpacing::x4, AppSpacing::x3);
    column->setSpacing(0);
    // The content is centred in the card's fixed height.
    column->addStretch(1);
    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::x2);
    header->addWidget(identity(m_compact));
    // The row's 8 on both sides of a space of at least 8 (a spacer takes none of its own).
    header->addSpacing(AppSpacing::x2 + AppSpacing::x2);
    header->addStretch(1);
    header->addWidget(IvraControls::symbolButton(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("对话历史"), 12,
        QSize(24, 24), AppColor::textFaint(),
        [this] {
            // The panel holds the keyboard while the compact form goes, then the history
            // button of the form that comes takes it: the control that was pressed.
            const bool held = isAncestorOf(QApplication::focusWidget());
            if (held)
                setFocus(Qt::OtherFocusReason);
            setShowsHistory(true);
            m_runtime.expandConversation();
            if (held)
                QTimer::singleShot(0, this, [this] {
                    QToolButton* history = isExpanded() ? headerButton(QStringLiteral("对话历史")) : nullptr;
                    if (history && hasFocus() && history->isVisible())
                        history->setFocus(Qt::OtherFocusReason);
                });
        },
        m_compact));
    header->addWidget(IvraControls::symbolButton(QStringLiteral("xmark"), QStringLiteral("关闭 Ivra"), 12, QSize(24, 24),
        AppColor::textFaint(), [this] { m_runtime.closeConversation(); }, m_compact));
    column->addLayout(header);
    auto* prompt = IvraControls::label(QStringLiteral("今天想看什么？"), AppUIFontSize::meta, QFont::DemiBold, AppColor::textPrimary(), m_compact);
    LabelInsets::set(prompt, QMargins(0, AppSpacing::x3, 0, AppSpacing::x3));
    column->addWidget(prompt);
    m_noRouteMessage = IvraControls::label(IvraPanelPresentation::noRouteMessage, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), m_compact);
    m_noRouteMessage->setWordWrap(true);
    LabelInsets::set(m_noRouteMessage, QMargins(0, 0, 0, AppSpacing::x1));
    column->addWidget(m_noRouteMessage);
    m_compactComposerSlot = new QVBoxLayout;
    m_compactComposerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_compactComposerSlot);
    m_questions = new QVBoxLayout;
    m_questions->setContentsMargins(0, AppSpacing::x2, 0, 0);
    m_questions->setSpacing(0);
    column->addLayout(m_questions);
    m_storageMessage = IvraControls::label(IvraPanelPresentation::storageMessage, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), m_compact);
    LabelInsets::set(m_storageMessage, QMargins(0, AppSpacing::x1, 0, 0));
    column->addWidget(m_storageMessage);
    column->addStretch(1);
    m_forms->addWidget(m_compact);
}

void IvraConversationPanel::buildExpanded()
{
    m_expanded = new QWidget(m_forms);
    auto* column = new QVBoxLayout(m_expanded);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(AppSpacing::x3, AppSpacing::x2, AppSpacing::x3, AppSpacing::x2);
    header->setSpacing(AppSpacing::x1);
    header->addWidget(identity(m_expanded));
    header->addSpacing(AppSpacing::x1);
    // Cut at its end with "…" at whatever width the header leaves it.
    m_titleLabel = new ClampedTextLabel({}, DrawerPainting::font(AppUIFontSize::caption, QFont::DemiBold), AppColor::textPrimary(),
        1, ClampedTextLabel::Elide::end, 0, m_expanded);
    m_titleLabel->setObjectName(QStringLiteral("ivraConversationTitle"));
    m_titleLabel->setMinimumWidth(40);
    header->addWidget(m_titleLabel, 1, Qt::AlignVCenter);
    m_titleField = new QLineEdit(m_expanded);
    m_titleField->setPlaceholderText(QStringLiteral("对话名称"));
    m_titleField->setAccessibleName(QStringLiteral("对话名称"));
    m_titleField->setFrame(false);
    QFont titleFont = m_titleField->font();
    titleFont.setPixelSize(AppUIFontSize::caption);
    titleFont.setWeight(QFont::DemiBold);
    m_titleField->setFont(titleFont);
    m_titleField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                                    .arg(AppColor::textPrimary().name()));
    m_titleField->hide();
    header->addWidget(m_titleField, 1);
    connect(m_titleField, &QLineEdit::returnPressed, this, [this] {
        if (m_projection.conversation)
            m_runtime.renameConversation(m_projection.conversation->id, m_titleField->text());
        m_isRenaming = false;
        updateTitle();
    });
    // The row's 4 on both sides of a space of at least 8.
    header->addSpacing(AppSpacing::x2 + AppSpacing::x1);
    // The header tools draw their symbols at the default font size.
    const QSize box(26, 26);
    header->addWidget(IvraControls::symbolButton(QStringLiteral("plus"), QStringLiteral("新对话"), AppUIFontSize::body, box, AppColor::textMuted(),
        [this] {
            setShowsHistory(false);
            m_runtime.openNewConversation();
        },
        m_expanded));
    header->addWidget(IvraControls::symbolButton(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("对话历史"), AppUIFontSize::body, box,
        AppColor::textMuted(), [this] { setShowsHistory(!m_showsHistory); }, m_expanded));
    m_menuButton = IvraControls::symbolButton(QStringLiteral("ellipsis"), QStringLiteral("更多"), AppUIFontSize::body, box, AppColor::textMuted(), {}, m_expanded);
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        // Shown without a nested event loop, so the panel's updates go on while it is open.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (m_projection.conversation) {
            menu->addAction(QStringLiteral("重命名"), this, [this] { beginRenaming(); });
            menu->addAction(QStringLiteral("删除当前对话"), this, [this] { confirm(Confirmation::deleteConversation); });
            menu->addSeparator();
        }
        menu->addAction(QStringLiteral("清除全部对话"), this, [this] { confirm(Confirmation::clearConversations); });
        menu->addAction(QStringLiteral("清除全部 Ivra 数据"), this, [this] { confirm(Confirmation::clearAllData); });
        PopupAnchor::closingPressStaysOff(menu, m_menuButton);
        PopupAnchor::startOnChosenEntry(menu);
        menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    });
    header->addWidget(m_menuButton);
    header->addWidget(IvraControls::symbolButton(QStringLiteral("chevron.down"), QStringLiteral("回到提问"), AppUIFontSize::body, box,
        AppColor::textMuted(),
        [this] {
            changeKeepingKeyboardOnHeader(QStringLiteral("对话历史"), [this] {
                setShowsHistory(false);
                m_runtime.returnToQuestion();
            });
        },
        m_expanded));
    header->addWidget(IvraControls::symbolButton(QStringLiteral("xmark"), QStringLiteral("关闭 Ivra"), AppUIFontSize::body, box,
        AppColor::textMuted(), [this] { m_runtime.closeConversation(); }, m_expanded));
    column->addLayout(header);
    column->addWidget(IvraControls::divider(m_expanded));

    m_body = new QStackedWidget(m_expanded);
    column->addWidget(m_body, 1);

    // Transcript: messages, a divider, the composer.
    m_transcriptPage = new QWidget(m_body);
    auto* transcript = new QVBoxLayout(m_transcriptPage);
    transcript->setContentsMargins(0, 0, 0, 0);
    transcript->setSpacing(0);
    m_messageScroll = new QScrollArea(m_transcriptPage);
    m_messageScroll->setFrameShape(QFrame::NoFrame);
    m_messageScroll->setWidgetResizable(true);
    m_messageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transparent(m_messageScroll);
    auto* scrolled = new QWidget;
    scrolled->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(scrolled);
    centring->setContentsMargins(20, 20, 20, 20);
    m_messageColumn = new QWidget(scrolled);
    m_messageColumn->setMaximumWidth(610);
    m_messageColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_messageLayout = new QVBoxLayout(m_messageColumn);
    m_messageLayout->setContentsMargins(0, 0, 0, 0);
    m_messageLayout->setSpacing(AppSpacing::x5);
    m_emptyTranscript = IvraControls::label(QStringLiteral("还没有消息。"), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), m_messageColumn);
    m_messageLayout->addWidget(m_emptyTranscript);
    m_messageLayout->addStretch(1);
    // All of 610 where there is room, the rest shared either side (an aligned item would
    // keep only its size hint).
    centring->addStretch(1);
    centring->addWidget(m_messageColumn, 1000);
    centring->addStretch(1);
    m_messageScroll->setWidget(scrolled);
    // The dark scheme's automatic scroll indicator, not Qt's bar with its arrows.
    new OverlayScrollBar(m_messageScroll);
    connect(m_messageScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value <= 40 && m_transcriptShown)
            buildOlderRows();
    });
    transcript->addWidget(m_messageScroll, 1);
    transcript->addWidget(IvraControls::divider(m_transcriptPage));
    auto* composerRegion = new QVBoxLayout;
    composerRegion->setContentsMargins(AppSpacing::x4, AppSpacing::x2, AppSpacing::x4, AppSpacing::x2);
    composerRegion->setSpacing(AppSpacing::x1);
    m_transcriptNoRoute = IvraControls::label(IvraPanelPresentation::noRouteMessage, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), m_transcriptPage);
    m_transcriptNoRoute->setWordWrap(true);
    composerRegion->addWidget(m_transcriptNoRoute);
    // The composer at most 610 wide, centred.
    m_transcriptComposerSlot = new QHBoxLayout;
    m_transcriptComposerSlot->setContentsMargins(0, 0, 0, 0);
    m_transcriptComposerSlot->addStretch(1);
    m_transcriptComposerSlot->addStretch(1);
    composerRegion->addLayout(m_transcriptComposerSlot);
    transcript->addLayout(composerRegion);
    m_body->addWidget(m_transcriptPage);

    // History.
    m_historyPage = new QWidget(m_body);
    auto* history = new QVBoxLayout(m_historyPage);
    history->setContentsMargins(0, 0, 0, 0);
    m_historyScroll = new QScrollArea(m_historyPage);
    m_historyScroll->setFrameShape(QFrame::NoFrame);
    m_historyScroll->setWidgetResizable(true);
    m_historyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transparent(m_historyScroll);
    new OverlayScrollBar(m_historyScroll);
    history->addWidget(m_historyScroll);
    m_body->addWidget(m_historyPage);
    m_forms->addWidget(m_expanded);
}

bool IvraConversationPanel::isExpanded() const
{
    return IvraPanelPresentation::isExpanded(m_showsHistory, m_projection);
}

QString IvraConversationPanel::composerText() const
{
    return m_editor->toPlainText();
}

void IvraConversationPanel::setComposerText(const QString& text)
{
    m_editor->setPlainText(text);
}

void IvraConversationPanel::send(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // The composer is disabled for the turn: the keyboard stays with the panel, not with
    // whatever control Qt would wrap round to.
    const bool composerHadKeyboard = m_editor->hasFocus();
    if (composerHadKeyboard)
        setFocus(Qt::OtherFocusReason);
    if (m_runtime.sendMessage(trimmed))
        m_editor->clear();
    else if (composerHadKeyboard)
        m_editor->setFocus(Qt::OtherFocusReason);
}

void IvraConversationPanel::beginRenaming()
{
    if (!m_projection.conversation)
        return;
    m_titleField->setText(m_projection.conversation->title);
    m_isRenaming = true;
    updateTitle();
    m_titleField->setFocus(Qt::OtherFocusReason);
    m_titleField->selectAll();
}

void IvraConversationPanel::confirm(Confirmation confirmation)
{
    ProjectConfirmationSheet::Content content;
    content.destructive = true;
    std::function<void()> action;
    switch (confirmation) {
    case Confirmation::deleteConversation:
        content.title = QStringLiteral("删除当前对话？");
        content.actionTitle = QStringLiteral("删除对话");
        action = [runtime = &m_runtime, panel = QPointer(this)] {
            // The conversation shown when the button is clicked.
            if (panel && panel->m_projection.conversation)
                runtime->deleteConversation(panel->m_projection.conversation->id);
        };
        break;
    case Confirmation::clearConversations:
        content.title = QStringLiteral("清除全部 Ivra 对话？提醒记录会保留。");
        content.actionTitle = QStringLiteral("清除全部对话");
        action = [runtime = &m_runtime] { runtime->clearConversations(); };
        break;
    case Confirmation::clearAllData:
        content.title = QStringLiteral("清除全部 Ivra 数据？对话和提醒记录都会删除。");
        content.actionTitle = QStringLiteral("清除全部 Ivra 数据");
        action = [runtime = &m_runtime] { runtime->clearAllIvraData(); };
        break;
    }
    m_confirmation = ProjectConfirmationSheet::present(this, content, std::move(action));
}

void IvraConversationPanel::setShowsHistory(bool shows)
{
    m_showsHistory = shows;
    refresh(false);
}

void IvraConversationPanel::setProjection(const IvraConversationProjection& projection, const IvraSurfaceContext& surface)
{
    const IvraConversationProjection previous = std::exchange(m_projection, projection);
    m_surface = surface;
    const auto previousID = previous.conversation ? std::optional(previous.conversation->id) : std::nullopt;
    const auto currentID = projection.conversation ? std::optional(projection.conversation->id) : std::nullopt;
    if (previousID != currentID) {
        m_editor->clear();
        m_isRenaming = false;
    }
    if (previous.presentationMode != projection.presentationMode) {
        if (projection.presentationMode == Mode::question)
            m_showsHistory = false;
        if (m_editor->hasFocus())
            setFocus(Qt::OtherFocusReason);
    }
    refresh(false);
}

void IvraConversationPanel::refresh(bool initial)
{
    const bool expanded = isExpanded();
    m_forms->setCurrentWidget(expanded ? m_expanded : m_compact);
    m_body->setCurrentWidget(m_showsHistory ? m_historyPage : m_transcriptPage);
    placeComposer();
    const QString questionsFor = QString::number(int(m_surface.kind));
    if (questionsFor != m_questionsFor) {
        m_questionsFor = questionsFor;
        rebuildQuestions();
    }
    m_storageMessage->setVisible(m_projection.lastErrorCategory == IvraTurnErrorCategory::persistence);
    const auto routeLine = IvraPanelPresentation::routeMessage(
        m_runtime.hasRoute(), m_runtime.canAnswer(), m_runtime.routeNeedsHttps());
    for (QLabel* line : { m_noRouteMessage, m_transcriptNoRoute }) {
        line->setText(routeLine.value_or(QString()));
        line->setVisible(routeLine.has_value());
    }
    updateTitle();
    const bool transcriptShown = expanded && !m_showsHistory;
    if (expanded && m_showsHistory)
        rebuildHistory();
    if (transcriptShown)
        rebuildTranscript(initial || !m_transcriptShown);
    m_transcriptShown = transcriptShown;
    updateComposerState();
    layoutCard(!initial && expanded != m_wasExpanded);
    m_wasExpanded = expanded;
}

void IvraConversationPanel::placeComposer()
{
    QBoxLayout* slot = isExpanded() ? static_cast<QBoxLayout*>(m_transcriptComposerSlot) : m_compactComposerSlot;
    if (m_composer->parentWidget() && slot->indexOf(m_composer) >= 0)
        return;
    const int height = isExpanded() ? 52 : 48;
    m_composer->setFixedHeight(height + 4);
    m_composer->setMaximumWidth(isExpanded() ? 610 : QWIDGETSIZE_MAX);
    if (isExpanded())
        m_transcriptComposerSlot->insertWidget(1, m_composer, 1000); // between the two stretches
    else
        slot->addWidget(m_composer);
    m_composer->show();
}

void IvraConversationPanel::rebuildQuestions()
{
    for (QToolButton* button : m_questionButtons)
        button->deleteLater();
    m_questionButtons.clear();
    for (const QString& question : IvraPanelPresentation::suggestedQuestions(m_surface)) {
        // The question at the leading edge, the arrow at the trailing one; the whole row clicks.
        auto* button = new QToolButton(m_compact);
        button->setAccessibleName(question);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
        FocusRingOverlay::attach(button, 4);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(AppSpacing::x1, AppSpacing::x1 + 2, AppSpacing::x1, AppSpacing::x1 + 2);
        row->setSpacing(AppSpacing::x2);
        auto* text = IvraControls::label(question, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), button);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
        // The row's 8 on both sides of a space of at least 8 (a spacer takes none of its own).
        row->addSpacing(AppSpacing::x2 + AppSpacing::x2);
        auto* arrow = new QLabel(button);
        arrow->setFixedWidth(14);
        arrow->setPixmap(AppIcons::symbol(QStringLiteral("arrow.right"), AppColor::textFaint(), 10, devicePixelRatioF()));
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(arrow);
        button->setMinimumHeight(QFontMetrics(text->font()).height() + 2 * (AppSpacing::x1 + 2));
        connect(button, &QToolButton::clicked, this, [this, question] {
            // The question goes with its row: the panel keeps the keyboard for the turn.
            if (isAncestorOf(QApplication::focusWidget()))
                setFocus(Qt::OtherFocusReason);
            send(question);
        });
        KeyboardKeeper::markItemPart(button, question, QStringLiteral("ask"), KeyboardKeeper::Part::changes);
        m_questions->addWidget(button);
        m_questionButtons.append(button);
    }
    // Under the composer, not after the page that was made after the panel.
    LayoutTabOrder::follow(m_sendButton, LayoutTabOrder::widgets(m_questions));
}

void IvraConversationPanel::rebuildTranscript(bool initial)
{
    const auto conversationID = m_projection.conversation ? std::optional(m_projection.conversation->id) : std::nullopt;
    if (initial || conversationID != m_builtConversation) {
        // Rows are built from the newest back; older ones when the list is scrolled up to them.
        m_builtConversation = conversationID;
        m_firstBuilt = m_projection.messages.size() > lazyChunk ? m_projection.messages.size() - lazyChunk : 0;
    }
    buildRows();
    // First shown: straight to the newest message; later only when a message comes or
    // goes or a turn starts or ends.
    const bool changed = m_projection.messages.size() != m_scrolledCount || m_projection.isTurnInFlight != m_scrolledInFlight;
    m_scrolledCount = m_projection.messages.size();
    m_scrolledInFlight = m_projection.isTurnInFlight;
    if (initial)
        scrollToLatest(false);
    else if (changed)
        scrollToLatest(true);
}

void IvraConversationPanel::buildRows()
{
    const auto& messages = m_projection.messages;
    const auto retryable = IvraPanelPresentation::retryableMessage(messages);
    m_firstBuilt = std::min(m_firstBuilt, messages.size());
    std::map<QUuid, IvraMessageRow*> kept;
    int index = 0;
    for (std::size_t i = m_firstBuilt; i < messages.size(); ++i) {
        const IvraMessage& message = messages[i];
        IvraMessageRow* row = nullptr;
        if (auto found = m_rows.find(message.id); found != m_rows.end()) {
            row = found->second;
            m_rows.erase(found);
        } else {
            row = new IvraMessageRow([this] { m_runtime.retryUnavailableTurn(); }, m_messageColumn);
        }
        row->setMessage(message, m_projection.isTurnInFlight, retryable == message.id);
        if (m_messageLayout->indexOf(row) != index + 1) {
            m_messageLayout->removeWidget(row);
            m_messageLayout->insertWidget(index + 1, row);
        }
        kept[message.id] = row;
        ++index;
    }
    for (auto& [id, row] : m_rows)
        row->deleteLater();
    m_rows = std::move(kept);
    m_emptyTranscript->setVisible(messages.empty());
    LayoutTabOrder::follow(m_messageScroll, LayoutTabOrder::widgets(m_messageLayout));
}

void IvraConversationPanel::buildOlderRows()
{
    if (m_firstBuilt == 0 || m_buildingOlder)
        return;
    m_buildingOlder = true;
    QScrollBar* bar = m_messageScroll->verticalScrollBar();
    const int fromBottom = bar->maximum() - bar->value();
    m_firstBuilt = m_firstBuilt > lazyChunk ? m_firstBuilt - lazyChunk : 0;
    buildRows();
    // Keep the rows that were on screen where they were.
    QTimer::singleShot(0, this, [this, bar, fromBottom] {
        if (QWidget* scrolled = m_messageScroll->widget()) {
            QCoreApplication::sendPostedEvents(m_messageColumn, QEvent::LayoutRequest);
            QCoreApplication::sendPostedEvents(scrolled, QEvent::LayoutRequest);
        }
        bar->setValue(bar->maximum() - fromBottom);
        m_buildingOlder = false;
        // Still at the top: the next older rows come into view too.
        if (bar->value() <= 40)
            buildOlderRows();
    });
}

void IvraConversationPanel::scrollToLatest(bool animated)
{
    if (m_projection.messages.empty())
        return;
    // After the layout has taken the new rows in.
    QTimer::singleShot(0, this, [this, animated, guard = QPointer(this)] {
        if (!guard)
            return;
        QScrollBar* bar = m_messageScroll->verticalScrollBar();
        const int target = bar->maximum();
        if (!animated) {
            bar->setValue(target);
            return;
        }
        const int from = bar->value();
        m_scrollAnimation = IvraMotion::run(this, m_scrollAnimation, 0, 1, 180, [bar, from, target](qreal t) {
            bar->setValue(int(from + (target - from) * t));
        });
    });
}

void IvraConversationPanel::rebuildHistory()
{
    // A publication that leaves the list as it is keeps its rows, their scroll and the keyboard.
    const std::optional<QUuid> active
        = m_projection.conversation ? std::optional<QUuid>(m_projection.conversation->id) : std::nullopt;
    if (m_builtHistory && *m_builtHistory == m_projection.history && m_builtHistoryActive == active)
        return;
    m_builtHistory = m_projection.history;
    m_builtHistoryActive = active;
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_historyRows.clear();
    if (m_projection.history.empty()) {
        auto* empty = IvraControls::label(QStringLiteral("还没有已保存的对话。"), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), list);
        LabelInsets::set(empty, QMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4));
        column->addWidget(empty, 0, Qt::AlignTop | Qt::AlignLeft);
    }
    for (const IvraConversationSummary& summary : m_projection.history) {
        const bool isActive = m_projection.conversation && m_projection.conversation->id == summary.id;
        auto* row = new QToolButton(list);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setAccessibleName(summary.title);
        row->setProperty("isActiveConversation", isActive);
        row->setFocusPolicy(Qt::StrongFocus);
        row->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
        FocusRingOverlay::attach(row, 4);
        auto* content = new QHBoxLayout(row);
        content->setContentsMargins(AppSpacing::x4, AppSpacing::x2, AppSpacing::x4, AppSpacing::x2);
        auto* title = new OneLineLabel(summary.title, row);
        QFont titleFont = title->font();
        titleFont.setPixelSize(AppUIFontSize::caption);
        titleFont.setWeight(QFont::Medium);
        title->setFont(titleFont);
        IvraControls::setColor(title, AppColor::textPrimary());
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->addWidget(title, 1);
        if (isActive) {
            auto* check = new QLabel(row);
            check->setPixmap(AppIcons::symbol(QStringLiteral("checkmark"), AppColor::projectTeal(), AppUIFontSize::body, devicePixelRatioF()));
            check->setAccessibleName(QStringLiteral("当前对话"));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            content->addWidget(check);
        }
        // The line or the checkmark, whichever is higher, inset 8 above and below.
        row->setMinimumHeight(std::max(QFontMetrics(title->font()).height(), int(AppUIFontSize::body)) + 2 * AppSpacing::x2);
        const QUuid id = summary.id;
        KeyboardKeeper::markItemPart(row, id.toString(), QStringLiteral("open"), KeyboardKeeper::Part::keeps);
        connect(row, &QToolButton::clicked, this, [this, id] {
            // Back on the button that opened the list, as after any list that closes.
            changeKeepingKeyboardOnHeader(QStringLiteral("对话历史"), [this, id] {
                m_showsHistory = false;
                m_runtime.activateConversation(id, Mode::expanded);
                refresh(false);
            });
        });
        column->addWidget(row);
        column->addWidget(IvraControls::divider(list));
        m_historyRows.append(row);
    }
    column->addStretch(1);
    m_historyScroll->setWidget(list);
    LayoutTabOrder::follow(m_historyScroll, LayoutTabOrder::widgets(column));
}

std::vector<IvraMessageRow*> IvraConversationPanel::messageRows() const
{
    std::vector<IvraMessageRow*> rows;
    for (const IvraMessage& message : m_projection.messages) {
        if (auto found = m_rows.find(message.id); found != m_rows.end())
            rows.push_back(found->second);
    }
    return rows;
}

void IvraConversationPanel::updateTitle()
{
    const bool renaming = m_isRenaming && m_projection.conversation;
    m_titleField->setVisible(renaming);
    m_titleLabel->setVisible(!renaming);
    const QString title = m_projection.conversation ? m_projection.conversation->title : QStringLiteral("新的对话");
    m_titleLabel->setText(title);
}

void IvraConversationPanel::updateComposerState()
{
    const bool expanded = isExpanded();
    const bool canSend = IvraPanelPresentation::canSend(composerText(), m_projection);
    m_sendButton->setEnabled(canSend);
    m_sendButton->update();
    m_editor->setReadOnly(m_projection.isTurnInFlight);
    m_editor->setEnabled(!m_projection.isTurnInFlight);
    m_editor->setAccessibleName(expanded ? QStringLiteral("继续问 Ivra") : QStringLiteral("问 Ivra"));
    m_placeholder->setText(expanded ? QStringLiteral("继续问 Ivra…") : QStringLiteral("问 Ivra…"));
    m_placeholder->setVisible(composerText().isEmpty() && !m_composerFocused);
    // While there is something to send, the key that sends it is named.
    m_keyHint->setVisible(canSend);
}

QRect IvraConversationPanel::cardGeometry() const
{
    return m_card->geometry();
}

void IvraConversationPanel::layoutCard(bool animated)
{
    const QSize target = IvraPanelPresentation::cardSize(size(), isExpanded());
    const QSize from = m_cardSize.isValid() ? m_cardSize : target;
    auto place = [this](QSize s) {
        m_cardSize = s;
        m_card->setGeometry(0, height() - s.height(), s.width(), s.height());
        Q_EMIT cardGeometryChanged();
    };
    if (!animated || from == target) {
        if (m_cardAnimation)
            m_cardAnimation->stop();
        place(target);
        return;
    }
    m_cardAnimation = IvraMotion::run(this, m_cardAnimation, 0, 1, 200, [from, target, place](qreal t) {
        place(QSize(int(from.width() + (target.width() - from.width()) * t),
            int(from.height() + (target.height() - from.height()) * t)));
    });
}

void IvraConversationPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCard(false);
    updateTitle();
}

void IvraConversationPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (isExpanded()) {
            m_showsHistory = false;
            m_runtime.returnToQuestion();
        } else {
            m_runtime.closeConversation();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
