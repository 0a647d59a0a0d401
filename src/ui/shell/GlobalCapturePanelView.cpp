#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/controls/OutlinedControl.h"

#include "app/dayplan/DayPlanComposer.h"
#include "ui/dayplan/DayPlanQuickComposer.h"

#include "app/shell/ShellStoreOperations.h"
#include "app/store/StoreRules.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "core/DefaultTodayData.h"
#include "core/planning/ThoughtsPersistenceIssue.h"
#include "ui/shell/GlobalCaptureNoteEditor.h"
#include "ui/shell/GlobalCapturePanelLayout.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int outerInset = GlobalCapturePanelView::cardInset;

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// Pressing and dragging anywhere in the title area moves the panel.
class DragRegion : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }
};

const BlurredShadow::Look noteCardShadow { AppColor::shadowStrong(), AppSpacing::x6, QPointF(0, AppSpacing::x3) };

void addShadow(QWidget* widget)
{
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(noteCardShadow.colour);
    shadow->setBlurRadius(2 * noteCardShadow.radius);
    shadow->setOffset(noteCardShadow.offset);
    widget->setGraphicsEffect(shadow);
}

ShellButton::Look iconButtonLook(int side)
{
    ShellButton::Look look = ShellButton::plainLook(AppColor::textMuted());
    look.radius = AppRadius::small;
    look.iconSize = 14;
    look.paddingLeft = 0;
    look.paddingRight = 0;
    look.fixedHeight = side;
    return look;
}

} // namespace

GlobalCapturePanelView::GlobalCapturePanelView(AppStore& store, GlobalCaptureRequest request, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_request(std::move(request))
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_request.asTimeBlockNote())
        buildNoteCard();
    else
        buildTodoComposer();
}

std::optional<QUuid> GlobalCapturePanelView::resolvedBlockID() const
{
    const auto* note = m_request.asTimeBlockNote();
    if (!note)
        return std::nullopt;
    const auto block
        = StoreRules::resolveQuickNoteTarget(note->blockID, note->anchor, m_store.timeline().todayFlow().blocks);
    if (!block)
        return std::nullopt;
    return block->id;
}

void GlobalCapturePanelView::buildNoteCard()
{
    if (const auto id = resolvedBlockID()) {
        for (const TimeBlock& block : m_store.timeline().todayFlow().blocks) {
            if (block.id == *id)
                m_note = block.userNote.value_or(QString());
        }
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(outerInset, outerInset, outerInset, outerInset);
    m_card = new OutlinedBox(AppRadius::medium, AppColor::controlSelected(), QColor(), this);
    addShadow(m_card);
    outer->addWidget(m_card);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(AppSpacing::x4);

    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::x2);
    auto* titleArea = new DragRegion(m_card);
    auto* titles = new QVBoxLayout(titleArea);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(4);
    titles->addWidget(label(QStringLiteral("随手记"), ShellPainting::font(AppUIFontSize::heading, QFont::DemiBold),
        AppColor::textPrimary(), titleArea));
    m_subtitle = label({}, ShellPainting::font(AppUIFontSize::caption, QFont::Normal, true), AppColor::textFaint(), titleArea);
    titles->addWidget(m_subtitle);
    for (QLabel* l : titleArea->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_close = new ShellButton({}, QStringLiteral("xmark"), iconButtonLook(30), m_card);
    m_close->setFixedWidth(30);
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    // The row stands on the title's first baseline: the symbol's foot, centred in its 30-high
    // button, sits on the baseline of "随手记"; whichever starts lower is pushed down.
    const int baseline = QFontMetrics(ShellPainting::font(AppUIFontSize::heading, QFont::DemiBold)).ascent();
    const int symbolFoot = (30 + m_close->look().iconSize) / 2;
    titles->setContentsMargins(0, std::max(0, symbolFoot - baseline), 0, 0);
    auto* closeColumn = new QVBoxLayout;
    closeColumn->setContentsMargins(0, std::max(0, baseline - symbolFoot), 0, 0);
    closeColumn->addWidget(m_close);
    closeColumn->addStretch();
    header->addWidget(titleArea, 1, Qt::AlignTop);
    header->addLayout(closeColumn);
    column->addLayout(header);
    connect(m_close, &QAbstractButton::clicked, this, &GlobalCapturePanelView::dismiss);

    m_editorBox = new OutlinedBox(AppRadius::small, AppColor::controlTrack(), AppColor::controlBorder(), m_card);
    auto* boxLayout = new QVBoxLayout(m_editorBox);
    boxLayout->setContentsMargins(AppSpacing::x2, AppSpacing::x2, AppSpacing::x2, AppSpacing::x2);
    m_editor = new GlobalCaptureNoteTextEdit(m_editorBox);
    m_editor->setNoteText(m_note);
    boxLayout->addWidget(m_editor);
    m_placeholder = label(QStringLiteral("记录这段时间里的想法"), ShellPainting::font(AppUIFontSize::body),
        AppColor::textFaint(), m_editorBox);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(AppSpacing::x2 + 5, AppSpacing::x2 + 1);
    column->addWidget(m_editorBox);
    connect(m_editor, &GlobalCaptureNoteTextEdit::noteTextChanged, this, [this](const QString& text) {
        m_note = text;
        refreshNoteCard();
    });
    connect(m_editor, &GlobalCaptureNoteTextEdit::focusChanged, this, [this](bool focused) {
        m_noteFocused = focused;
        refreshNoteCard();
    });
    connect(m_editor, &GlobalCaptureNoteTextEdit::saveRequested, this, &GlobalCapturePanelView::finishNote);

    auto* footer = new QHBoxLayout;
    m_saveIssue = label(QString::fromUtf8(ThoughtsPersistenceIssue::timeBlockNotSaved),
        ShellPainting::font(AppUIFontSize::caption), AppColor::danger(), m_card);
    m_saveIssue->setWordWrap(true);
    m_saveIssue->hide();
    footer->addWidget(m_saveIssue, 1);
    footer->addStretch(0);
    ShellButton::Look saveLook;
    saveLook.foreground = AppColor::onAction();
    saveLook.fill = AppColor::action();
    saveLook.radius = AppRadius::small;
    saveLook.iconSize = 15;
    saveLook.paddingLeft = 0;
    saveLook.paddingRight = 0;
    saveLook.fixedHeight = 34;
    m_save = new ShellButton({}, QStringLiteral("checkmark"), saveLook, m_card);
    m_save->setFixedWidth(34);
    m_save->setToolTip(QStringLiteral("保存并关闭"));
    m_save->setAccessibleName(QStringLiteral("保存"));
    footer->addWidget(m_save);
    column->addLayout(footer);
    connect(m_save, &QAbstractButton::clicked, this, &GlobalCapturePanelView::finishNote);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(shortcut, &QShortcut::activated, this, &GlobalCapturePanelView::finishNote);

    connect(&m_store.timeline(), &TimelineStore::todayFlowChanged, this, &GlobalCapturePanelView::refreshNoteCard);
    refreshNoteCard();
}

void GlobalCapturePanelView::buildTodoComposer()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(outerInset, outerInset, outerInset, outerInset);
    // The shared compact composer; the quick-capture panel keeps no note.
    DayPlanQuickComposer::Options options;
    options.showsDestinationPicker = true;
    m_todoComposer = new DayPlanQuickComposer(m_store.projects(), m_store.timeline(), options, this);
    if (const auto* todo = m_request.asTodo()) {
        m_destination = todo->composer.destination;
        m_todoComposer->setDraft(todo->composer);
    }
    m_card = m_todoComposer;
    m_todoTitle = m_todoComposer->titleField();
    m_save = m_todoComposer->saveButton();
    outer->addWidget(m_todoComposer);
    connect(m_todoComposer, &DayPlanQuickComposer::cancelRequested, this, &GlobalCapturePanelView::dismiss);
    connect(m_todoComposer, &DayPlanQuickComposer::saveRequested, this, &GlobalCapturePanelView::saveTodo);
    // A todo write that failed is tried again with the same draft; a plan storage has not
    // confirmed is retried first.
    connect(m_todoComposer, &DayPlanQuickComposer::retryRequested, this, [this] {
        if (m_store.dayPlan().dayPlanPersistenceIssue()
            && !m_store.dayPlan().retryDayPlanPersistence(std::nullopt, m_store.now(), m_store.calendar())) {
            showTodoSaveIssue();
            return;
        }
        saveTodo();
    });
}

QString GlobalCapturePanelView::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

bool GlobalCapturePanelView::isPlaceholderVisible() const
{
    return m_placeholder && !m_placeholder->isHidden();
}

void GlobalCapturePanelView::refreshNoteCard()
{
    if (!m_subtitle)
        return;
    const auto id = resolvedBlockID();
    QString range;
    if (id) {
        const Calendar calendar = m_store.calendar();
        for (const TimeBlock& block : m_store.timeline().todayFlow().blocks) {
            if (block.id != *id)
                continue;
            range = DefaultTodayData::timeString(block.startAt, calendar) + QStringLiteral(" - ")
                + (block.endAt ? DefaultTodayData::timeString(*block.endAt, calendar) : QStringLiteral("现在"));
            break;
        }
    }
    m_subtitle->setText(range.isEmpty() ? QStringLiteral("当前没有可记录的时间块") : range);
    m_editor->setEditingEnabled(id.has_value());
    m_save->setEnabled(id.has_value());
    m_placeholder->setVisible(m_note.isEmpty() && !m_noteFocused);
    m_editorBox->setFixedHeight(int(GlobalCaptureNoteEditorLayout::height(m_note)));
    scheduleHeightReport();
}

int GlobalCapturePanelView::preferredHeight() const
{
    return std::max(0, sizeHint().height());
}

void GlobalCapturePanelView::scheduleHeightReport()
{
    if (m_reportScheduled)
        return;
    m_reportScheduled = true;
    QPointer<GlobalCapturePanelView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_reportScheduled = false;
        if (self->layout())
            self->layout()->activate();
        const int height = self->preferredHeight();
        if (height > 0)
            Q_EMIT self->contentHeightChanged(height);
    });
}

void GlobalCapturePanelView::focusInput()
{
    QPointer<GlobalCapturePanelView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->m_editor)
            self->m_editor->setWantsFocus(true);
        if (self->m_todoTitle)
            self->m_todoTitle->setFocus(Qt::OtherFocusReason);
    });
}

void GlobalCapturePanelView::dismiss()
{
    if (m_request.asTimeBlockNote()) {
        if (resolvedBlockID()) {
            // A close after a failed save that fails again still closes: the note stays on the
            // block in memory and the store reports the failure, so the card never traps the user.
            const bool failedBefore = m_saveFailed;
            if (!storeNote() && failedBefore)
                closeCapture();
            return;
        }
        // No block to store on: close and store nothing; Escape and the close button must
        // always close the card.
        closeCapture();
        return;
    }
    closeCapture();
}

void GlobalCapturePanelView::finishNote()
{
    storeNote();
}

bool GlobalCapturePanelView::storeNote()
{
    const auto id = resolvedBlockID();
    if (!id)
        return false;
    if (ShellStoreOperations::updateTimeBlockUserNote(m_store, *id, m_note)) {
        closeCapture();
        return true;
    }
    m_saveFailed = true;
    m_saveIssue->show();
    scheduleHeightReport();
    return false;
}

void GlobalCapturePanelView::saveTodo()
{
    if (!m_todoComposer)
        return;
    // No plan date: the todo lands on the day of now.
    const auto id = DayPlanComposerMutation::persistedTodoID(m_todoComposer->draft(), m_store.dayPlan(), std::nullopt, m_store.now(), m_store.calendar());
    if (!id) {
        showTodoSaveIssue();
        m_todoComposer->focusTitle();
        return;
    }
    closeCapture();
}

void GlobalCapturePanelView::showTodoSaveIssue()
{
    m_todoComposer->showSaveIssue(DayPlanComposerSaveIssue::after(
        m_store.persistenceState(), m_store.dayPlan().dayPlanPersistenceIssue()));
    scheduleHeightReport();
}

void GlobalCapturePanelView::closeCapture()
{
    ShellStoreOperations::dismissGlobalCapture(m_store);
}

void GlobalCapturePanelView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

BlurredShadow::Look GlobalCapturePanelView::cardShadow() const
{
    if (m_todoComposer)
        return m_todoComposer->shadowLook().value_or(BlurredShadow::Look {});
    return noteCardShadow;
}

void GlobalCapturePanelView::setCardShadowPaintedByWindow(bool byWindow)
{
    if (byWindow)
        m_card->setGraphicsEffect(nullptr);
    else if (m_todoComposer)
        m_todoComposer->restoreShadow();
    else
        addShadow(m_card);
}

void GlobalCapturePanelView::paintEvent(QPaintEvent*)
{
}
