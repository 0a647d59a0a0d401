#include "ui/notch/NotchPanels.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/FocusRing.h"
#include "app/focus/FocusStore.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/agent/CodexCompletionController.h"
#include "app/notch/NativeNotchView.h"
#include "app/store/AppStore.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/notch/NotchControls.h"
#include "ui/notch/NotchTransitions.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

using K = NotchSurfaceState::Kind;

QColor alpha(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QWidget* hline(QWidget* parent)
{
    auto* line = new NotchPaintedWidget(
        [](QPainter& p, const QRect& r) { p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), AppColor::borderSoft()); },
        QSize(10, 1), parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

QWidget* vline(int height, QWidget* parent)
{
    auto* line = new NotchPaintedWidget(
        [](QPainter& p, const QRect& r) { p.fillRect(QRectF(r.left(), r.top(), 1, r.height()), AppColor::borderSoft()); },
        QSize(1, height), parent);
    line->setFixedSize(1, height);
    return line;
}

QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(int spacing)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void projectDot(QPainter& p, const QPointF& centre, double diameter, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

// The receipt's project trigger and list rows.
class ProjectTrigger : public QAbstractButton, public OutlinedControl {
public:
    ProjectTrigger(std::optional<Theme> selected, bool open, QWidget* parent)
        : QAbstractButton(parent)
        , m_selected(std::move(selected))
        , m_chevron(NotchPainting::openingChevron(open ? 1 : 0))
    {
        setText(NotchTexts::project);
        setAccessibleName(NotchTexts::project);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(200, 34); }
    // How far the list stands open: the chevron turns with it.
    void setOpenness(double openness)
    {
        m_chevron = NotchPainting::openingChevron(openness);
        update();
    }
    const NotchPainting::Chevron& chevron() const { return m_chevron; }
    void paintOutlinedShape(QPainter& p) const override
    {
        DrawerPainting::roundedRect(p, QRectF(rect()), 6, AppColor::controlTrack(), AppColor::controlBorder());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (NotchKeyboard::presses(event)) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        keepOutlineBehind(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        paintOutlinedShape(p);
        const QFont font = NotchFonts::system(12, QFont::Medium);
        const QFontMetricsF fm(font);
        double x = 11;
        const double cy = r.center().y();
        p.drawPixmap(QPointF(x, cy - 6), AppIcons::symbol(QStringLiteral("folder"), AppColor::textSecondary(), 12, devicePixelRatioF()));
        x += 12 + 8;
        p.setFont(font);
        p.setPen(AppColor::textSecondary());
        p.drawText(QRectF(x, 0, fm.horizontalAdvance(NotchTexts::project) + 1, height()), Qt::AlignVCenter, NotchTexts::project);
        x += fm.horizontalAdvance(NotchTexts::project) + 8;
        const double chevronX = width() - 11 - 8;
        if (m_selected) {
            projectDot(p, QPointF(x + 3.5, cy), 7, AppColor::projectColor(m_selected->colorToken));
            x += 7 + 8;
            p.setPen(AppColor::textPrimary());
            // Spaced by 8 on both sides of a spacer of at least 8.
            const double w = std::max(0.0, chevronX - (8 + 8 + 8) - x);
            p.drawText(QRectF(x, 0, w, height()), Qt::AlignVCenter, fm.elidedText(m_selected->name, Qt::ElideRight, w));
        }
        NotchPainting::drawSymbol(p, AppIcons::symbol(m_chevron.symbol, AppColor::textSecondary(), 8, devicePixelRatioF()),
            QRectF(chevronX, cy - 4, 8, 8), m_chevron.turn);
        FocusRing::paint(p, this, QRectF(rect()), 6);
    }

private:
    std::optional<Theme> m_selected;
    NotchPainting::Chevron m_chevron;
};

class ProjectRow : public QAbstractButton {
public:
    ProjectRow(std::optional<Theme> theme, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_theme(std::move(theme))
        , m_selected(selected)
    {
        setText(m_theme ? m_theme->name : NotchTexts::noProject);
        setToolTip(m_theme ? m_theme->name : NotchTexts::noProjectTooltip);
        setAccessibleName(text());
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(32);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(200, 32); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (NotchKeyboard::presses(event)) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double cy = height() / 2.0;
        if (m_theme) {
            projectDot(p, QPointF(14, cy), 8, AppColor::projectColor(m_theme->colorToken));
        } else {
            p.setPen(QPen(AppColor::textFaint(), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(OutlineStroke::strokeRect(p, QRectF(10, cy - 4, 8, 8), 1));
        }
        const QFont font = NotchFonts::system(13, QFont::Normal);
        p.setFont(font);
        p.setPen(m_selected ? AppColor::textPrimary() : AppColor::textSecondary());
        // The row's 10 stand on both sides of the flexible spacer: before the inset, or before the checkmark.
        const double right = width() - 10 - 10 - (m_selected ? 10 + 10 : 0);
        const QRectF textRect(28, 0, std::max(0.0, right - 28), height());
        p.drawText(textRect, Qt::AlignVCenter, QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textRect.width()));
        if (m_selected)
            p.drawPixmap(QPointF(width() - 10 - 10, cy - 5),
                AppIcons::symbol(QStringLiteral("checkmark"), AppColor::textSecondary(), 10, devicePixelRatioF()));
        FocusRing::paint(p, this, QRectF(rect()), 6);
    }

private:
    std::optional<Theme> m_theme;
    bool m_selected;
};

// The receipt's project list: a scroll area on a card whose outline lies on its frame's edge.
class ProjectList : public QScrollArea, public OutlinedControl {
public:
    explicit ProjectList(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        viewport()->setAutoFillBackground(false);
    }
    void paintOutlinedShape(QPainter& p) const override
    {
        DrawerPainting::roundedRect(p, QRectF(rect()), 6, AppColor::raisedSurface(), AppColor::controlBorder());
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            keepOutlineBehind(this);
            QPainter p(this);
            paintOutlinedShape(p);
            return true;
        }
        return QScrollArea::event(event);
    }
};

// The judgment picker's track, outlined on its edge.
class JudgmentTrack : public OutlinedBox {
public:
    explicit JudgmentTrack(QWidget* parent)
        : OutlinedBox(8, AppColor::controlTrack(), AppColor::controlBorder(), parent)
    {
    }
    QSize sizeHint() const override { return QSize(300, 36); }
};

// The agent reminder's title and preview card, one button.
class CodexBody : public QAbstractButton {
public:
    CodexBody(QString title, QString preview, QWidget* parent)
        : QAbstractButton(parent)
        , m_title(std::move(title))
        , m_preview(std::move(preview))
    {
        setText(m_title);
        setToolTip(NotchTexts::codexBackToTask);
        setAccessibleName(m_title);
        setAccessibleDescription(NotchTexts::codexOpenTask);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(22 + 14 + cardHeight(width))); }
    QSize sizeHint() const override { return QSize(512, heightForWidth(512)); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (NotchKeyboard::presses(event)) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont titleFont = NotchFonts::system(17, QFont::DemiBold);
        p.setFont(titleFont);
        p.setPen(AppColor::textPrimary());
        p.drawText(QRectF(0, 0, width(), 22), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, width()));
        // The card's fill covers its whole shape; its line lies inside the edge at every scale.
        const QRectF card(0, 36, width(), cardHeight(width()));
        DrawerPainting::roundedRect(p, card, 8, QColor(255, 255, 255, int(255 * 0.055)),
            QColor(255, 255, 255, int(255 * 0.07)), 1, OutlineStroke::Lie::inside);
        p.setFont(previewFont());
        p.setPen(AppColor::textSecondary());
        const QRectF text = card.adjusted(14, 12, -14, -12);
        const QFontMetricsF fm(previewFont());
        double y = text.top();
        for (const QString& line : previewLines(text.width())) {
            p.drawText(QRectF(text.left(), y, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignTop, line);
            y += fm.lineSpacing() + previewLineGap;
        }
        FocusRing::paint(p, this, QRectF(rect()), 6);
    }

private:
    static QFont previewFont() { return NotchFonts::system(13, QFont::Normal); }
    static constexpr double previewLineGap = 4;
    static constexpr int previewMaxLines = 3;
    // The preview wrapped to `width`, at most three lines, the last cut at its end when more follows.
    QStringList previewLines(double width) const
    {
        const QFontMetricsF fm(previewFont());
        // Breaks in the reply stay breaks.
        QString text = m_preview;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, previewFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            if (lines.size() == previewMaxLines - 1) {
                const QString rest = text.mid(line.textStart()).simplified();
                lines << fm.elidedText(rest, Qt::ElideRight, std::max(1.0, width));
                break;
            }
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines << QString();
        return lines;
    }
    double cardHeight(int width) const
    {
        const QFontMetricsF fm(previewFont());
        const double count = double(previewLines(std::max(1, width - 28)).size());
        return count * fm.lineSpacing() + (count - 1) * previewLineGap + 24;
    }
    QString m_title;
    QString m_preview;
};

} // namespace

// --- NotchText -------------------------------------------------------------------------

NotchText::NotchText(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    PaintedAccessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(QFontMetricsF(m_font).height())));
}

void NotchText::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void NotchText::setMaximumLines(int lines, double lineSpacing)
{
    m_lines = std::max(1, lines);
    m_lineSpacing = lineSpacing;
    if (m_lines > 1) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

QString NotchText::current() const
{
    return m_source ? m_source() : m_text;
}

QSize NotchText::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    const int w = int(std::ceil(fm.horizontalAdvance(current()))) + 1;
    return QSize(w, m_lines > 1 ? heightForWidth(w) : int(std::ceil(fm.height())));
}

QSize NotchText::minimumSizeHint() const
{
    return QSize(std::min(sizeHint().width(), 24), m_lines > 1 ? heightForWidth(24) : sizeHint().height());
}

int NotchText::heightForWidth(int width) const
{
    const QFontMetricsF fm(m_font);
    if (m_lines <= 1)
        return int(std::ceil(fm.height()));
    const double lines = double(std::max<qsizetype>(1, shownLines(width).size()));
    return int(std::ceil(lines * fm.lineSpacing()));
}

void NotchText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_colour);
    const QString text = current();
    if (m_lines <= 1) {
        p.drawText(rect(), int(m_alignment), QFontMetricsF(m_font).elidedText(text, m_elide, width()));
        return;
    }
    // The lines whole from the top, the last ending in "…" when the text goes on.
    const QFontMetricsF fm(m_font);
    double y = fm.ascent();
    for (const QString& line : shownLines(width())) {
        p.drawText(QPointF(0, y), line);
        y += fm.lineSpacing();
    }
}

QStringList NotchText::shownLines(int width) const
{
    return ClampedTextLabel::clampedLines(current(), m_font, std::max(1, width), m_lines);
}

// --- NotchPanelView ----------------------------------------------------------------------

NotchPanelView::NotchPanelView(
    NativeNotchView& view, NotchSurfaceState::Kind kind, NotchPanelTransitions transitions, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_transitions(transitions)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout = column(0);
    // Room for focus rings and borders that reach past the content.
    m_layout->setContentsMargins(ringMargin, ringMargin, ringMargin, ringMargin);
    setLayout(m_layout);
    switch (kind) {
    case K::question:
        buildQuestion();
        break;
    case K::recording:
        buildRecording();
        break;
    case K::focusActive:
        buildFocusActive();
        break;
    case K::focusPaused:
        buildFocusPaused();
        break;
    case K::manualBreak:
        buildManualBreak();
        break;
    case K::trackingPaused:
        buildTrackingPaused();
        break;
    case K::focusStartReceipt:
        buildReceipt();
        break;
    case K::focusAttentionReminder:
        buildAttention();
        break;
    case K::focusEnded:
        buildCompletion();
        break;
    case K::codexCompletion:
        buildCodex();
        break;
    }
}

QList<NotchButton*> NotchPanelView::buttons() const
{
    return findChildren<NotchButton*>();
}

QList<NotchTodoRow*> NotchPanelView::todoRows() const
{
    QList<NotchTodoRow*> rows = findChildren<NotchTodoRow*>();
    rows.removeIf([](const NotchTodoRow* row) { return NotchEdgeTransition::isLeaving(row); });
    return rows;
}

NotchPainting::Chevron NotchPanelView::projectChevron() const
{
    return m_projectTrigger ? static_cast<const ProjectTrigger*>(m_projectTrigger)->chevron() : NotchPainting::Chevron {};
}

NotchEdgeTransition* NotchPanelView::addMoving(
    QBoxLayout* layout, QWidget* widget, bool entering, std::function<void(double)> follow)
{
    auto* place = new NotchEdgeTransition(widget,
        entering ? NotchEdgeTransition::Direction::enter : NotchEdgeTransition::Direction::leave, this);
    layout->addWidget(place);
    // The panel is placed by the surface, not by a layout: each step of the room resizes it,
    // so what stands below (and the surface's edge) follows.
    connect(place, &TopEdgeReveal::progressChanged, this, [this] {
        m_layout->invalidate();
        Q_EMIT contentResized();
    });
    if (follow)
        connect(place, &TopEdgeReveal::progressChanged, this, std::move(follow));
    place->start();
    return place;
}

int NotchPanelView::heightFor(int width) const
{
    m_layout->activate();
    const int outer = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width + 2 * ringMargin)
                                                    : m_layout->totalSizeHint().height();
    return outer - 2 * ringMargin;
}

NotchButton* NotchPanelView::connectButton(NotchButton* button, std::function<void()> action, bool suppress)
{
    NativeNotchView* view = &m_view;
    connect(button, &QAbstractButton::clicked, view, [view, action = std::move(action), suppress] {
        action();
        if (suppress)
            view->suppressHoverAfterAction();
    });
    return button;
}

void NotchPanelView::buildQuestion()
{
    const auto block = m_view.questionBlock();
    if (!block)
        return;
    m_layout->setSpacing(12);
    m_layout->addWidget(new NotchText(NotchTexts::question, NotchFonts::system(13, QFont::DemiBold), AppColor::textPrimary(), this));
    auto* answers = row(7);
    NativeNotchView* view = &m_view;
    for (const QString& option : block->confirmationOptions) {
        auto* b = new NotchButton(NotchButton::Style::action, option, {}, this);
        b->setPrimary(option != NotchTexts::skip);
        const TimeBlock asked = *block;
        // The answer suppresses hover itself, after its counter.
        connectButton(b, [view, asked, option] { view->answerQuestion(asked, option); }, false);
        answers->addWidget(b);
    }
    answers->addStretch(1);
    m_layout->addLayout(answers);
}

void NotchPanelView::buildRecording()
{
    NativeNotchView* view = &m_view;
    AppStore* store = &m_view.store();
    // Header.
    auto* header = row(8);
    header->setContentsMargins(0, 0, 0, 8);
    header->addWidget(new NotchText(NotchTexts::todayTodos, NotchFonts::system(11, QFont::Medium), AppColor::textFaint(), this));
    // The row's 8 on both sides of a spacer of at least 8.
    header->addSpacing(8 + 8);
    header->addStretch(1);
    auto* create = new NotchButton(NotchButton::Style::plain, {}, QStringLiteral("plus"), this);
    create->setSymbolSize(11);
    create->setFixedSize(18, 18);
    create->setToolTip(NotchTexts::createTask);
    create->setAccessibleName(NotchTexts::createTask);
    connectButton(create, [store] { store->requestGlobalDayPlanComposer(DayPlanDestination::task, std::nullopt); }, false);
    header->addWidget(create);
    m_layout->addLayout(header);
    // Todos.
    const std::vector<NotchTodoItem> items = m_view.dayPlanItems();
    if (items.empty()) {
        auto* empty = new NotchText(NotchTexts::noTodos, NotchFonts::system(13, QFont::Normal), AppColor::textMuted(), this);
        empty->setFixedHeight(34);
        m_layout->addWidget(empty);
    } else {
        const int total = int(items.size());
        const bool expanded = m_view.isTodoListExpanded();
        // Toggled: the rows from the fourth on come in, or are built to go out.
        const int fixedRows = NotchSurfaceRules::visibleTodoRows(total, false);
        const int built = m_transitions.todoRows ? total : NotchSurfaceRules::visibleTodoRows(total, expanded);
        QPointer<NotchEdgeTransition> moving;
        for (int i = 0; i < built; ++i) {
            const ActionTodo todo = items[size_t(i)].todo;
            auto* todoRow = new NotchTodoRow(items[size_t(i)], [view, todo] { view->toggleTodo(todo); },
                [view, todo] { view->startFocus(todo); }, this);
            if (m_transitions.todoRows && i >= fixedRows)
                moving = addMoving(m_layout, todoRow, expanded);
            else
                m_layout->addWidget(todoRow);
        }
        const QString overflow = NotchSurfaceRules::todoOverflowText(total, m_view.isTodoListExpanded());
        if (!overflow.isEmpty()) {
            auto* toggle = new NotchButton(NotchButton::Style::plain, overflow,
                m_view.isTodoListExpanded() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), this);
            toggle->setSymbolSize(10);
            toggle->setFixedLabelHeight(28);
            toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            toggle->setAccessibleName(NotchSurfaceRules::todoOverflowAccessibility(total, m_view.isTodoListExpanded()));
            if (moving) {
                // The chevron turns with the rows over the same curve.
                const auto turn = [toggle](double openness) {
                    const NotchPainting::Chevron chevron = NotchPainting::openingChevron(openness);
                    toggle->setSymbol(chevron.symbol);
                    toggle->setSymbolTurn(chevron.turn);
                };
                turn(moving->progress());
                connect(moving, &TopEdgeReveal::progressChanged, toggle, turn);
            }
            connectButton(toggle, [view] { view->toggleTodoList(); }, false);
            m_layout->addWidget(toggle);
        }
    }
    m_layout->addSpacing(2);
    m_layout->addWidget(hline(this));
    // Footer.
    auto* footer = row(0);
    footer->setContentsMargins(0, 6, 0, 0);
    auto* focus = new NotchButton(NotchButton::Style::footer,
        NotchTexts::focusFooter.arg(m_view.selectedFocusDurationText()), QStringLiteral("scope"), this);
    focus->setPrimary(true);
    connectButton(focus, [view] { view->performRecordingFooterAction(NotchRecordingFooterAction::focus); }, false);
    auto* note = new NotchButton(NotchButton::Style::footer, NotchTexts::quickNote, QStringLiteral("square.and.pencil"), this);
    note->setKeyCap(m_view.quickNoteShortcutDescription());
    note->setAccessibleDescription(m_view.quickNoteShortcutAccessibilityHint());
    connectButton(note, [view] { view->performRecordingFooterAction(NotchRecordingFooterAction::note); }, false);
    auto* plan = new NotchButton(NotchButton::Style::footer, NotchTexts::dayPlan, QStringLiteral("calendar"), this);
    connectButton(plan, [view] { view->performRecordingFooterAction(NotchRecordingFooterAction::dayPlan); }, false);
    // Each takes what its content needs and an equal share of the rest, so the note's key cap
    // is cut before any title is.
    for (NotchButton* b : { focus, note, plan })
        b->setFillsWidth(true);
    footer->addWidget(focus);
    footer->addWidget(vline(26, this));
    footer->addWidget(note);
    footer->addWidget(vline(26, this));
    footer->addWidget(plan);
    m_layout->addLayout(footer);
}

void NotchPanelView::buildFocusActive()
{
    AppStore* store = &m_view.store();
    NativeNotchView* view = &m_view;
    const bool hardware = m_view.usesHardwareExpandedComposition();
    const double contentWidth = m_view.surfaceWidth() - 2 * NotchLayoutMetrics::panelContentInset;
    const auto frames = NotchExpandedMastheadGeometry::focusActionFrames(contentWidth);
    auto* controls = row(int(NotchExpandedMastheadGeometry::focusActionSpacing));
    auto* pause = new NotchButton(NotchButton::Style::action, NotchTexts::pause, QStringLiteral("pause.fill"), this);
    pause->setPrimary(true);
    connectButton(pause, [store, view] {
        store->timeline().recordNotchFocusControl();
        store->focus().pauseFocus(view->now());
    }, true);
    auto* end = new NotchButton(NotchButton::Style::action, NotchTexts::end, QStringLiteral("stop.fill"), this);
    connectButton(end, [store] { store->focus().endFocusFromNotch(); }, true);
    auto* note = new NotchButton(NotchButton::Style::action, hardware ? QString() : NotchTexts::quickNote,
        QStringLiteral("square.and.pencil"), this);
    note->setAccessibleName(NotchTexts::quickNote);
    note->setAccessibleDescription(m_view.quickNoteShortcutAccessibilityHint());
    note->setToolTip(m_view.quickNoteShortcutHelp());
    if (!hardware)
        note->setKeyCap(m_view.quickNoteShortcutDescription());
    connectButton(note, [store, view] { store->requestCurrentTimeBlockNote(view->now()); }, true);
    const bool muted = store->focus().isFocusMuted();
    const QString soundTitle = muted ? NotchTexts::unmute : NotchTexts::mute;
    auto* sound = new NotchButton(NotchButton::Style::action, hardware ? QString() : soundTitle,
        muted ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill"), this);
    sound->setAccessibleName(soundTitle);
    sound->setToolTip(soundTitle);
    // The mute flag is the session's own: it toggles with or without an output to play on.
    connectButton(sound, [store] { store->focus().toggleFocusMuted(); }, true);
    const NotchButton* list[] = { pause, end, note, sound };
    const QRectF rects[] = { frames.pauseResume, frames.end, frames.note, frames.sound };
    for (int i = 0; i < 4; ++i) {
        auto* b = const_cast<NotchButton*>(list[i]);
        b->setFillsWidth(true);
        if (hardware)
            b->setFixedWidth(int(rects[i].width()));
        controls->addWidget(b);
    }
    if (hardware)
        controls->setAlignment(Qt::AlignHCenter);
    m_layout->addLayout(controls);
}

void NotchPanelView::buildFocusPaused()
{
    AppStore* store = &m_view.store();
    NativeNotchView* view = &m_view;
    auto* controls = row(8);
    auto* resume = new NotchButton(NotchButton::Style::action, NotchTexts::resume, QStringLiteral("play.fill"), this);
    resume->setPrimary(true);
    resume->setFillsWidth(true);
    connectButton(resume, [store, view] {
        store->timeline().recordNotchFocusControl();
        store->focus().resumeFocus(view->now());
    }, true);
    auto* end = new NotchButton(NotchButton::Style::action, NotchTexts::end, QStringLiteral("stop.fill"), this);
    end->setFillsWidth(true);
    connectButton(end, [store] { store->focus().endFocusFromNotch(); }, true);
    controls->addWidget(resume, 1);
    controls->addWidget(end, 1);
    m_layout->addLayout(controls);
}

void NotchPanelView::buildManualBreak()
{
    AppStore* store = &m_view.store();
    NativeNotchView* view = &m_view;
    auto* controls = row(0);
    auto* end = new NotchButton(NotchButton::Style::action, NotchTexts::endBreak, QStringLiteral("stop.fill"), this);
    end->setFillsWidth(true);
    end->setFixedWidth(256);
    connectButton(end, [store, view] { store->focus().endManualBreak(view->now()); }, true);
    controls->addStretch(1);
    controls->addWidget(end);
    controls->addStretch(1);
    m_layout->addLayout(controls);
}

void NotchPanelView::buildTrackingPaused()
{
    AppStore* store = &m_view.store();
    auto* controls = row(0);
    auto* resume = new NotchButton(NotchButton::Style::action, NotchTexts::resumeTracking, QStringLiteral("play.fill"), this);
    resume->setPrimary(true);
    connectButton(resume, [store] { store->timeline().resumeTracking(); }, true);
    controls->addWidget(resume);
    controls->addStretch(1);
    m_layout->addLayout(controls);
}

void NotchPanelView::buildReceipt()
{
    NativeNotchView* view = &m_view;
    m_layout->setSpacing(14);
    // The intention field: three lines, our own card and focus ring.
    m_receiptField = new QPlainTextEdit(this);
    m_receiptField->setPlaceholderText(NotchTexts::receiptPlaceholder);
    m_receiptField->setAccessibleName(NotchTexts::receiptPlaceholder);
    m_receiptField->setPlainText(m_view.receiptDescription());
    m_receiptField->moveCursor(QTextCursor::End);
    m_receiptField->setFont(NotchFonts::system(13, QFont::Normal));
    m_receiptField->setFixedHeight(78);
    m_receiptField->setFrameShape(QFrame::NoFrame);
    m_receiptField->setTabChangesFocus(true);
    m_receiptField->document()->setDocumentMargin(0);
    m_receiptField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_receiptField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 12 in at the sides, 11 above and below, less where a tall font would not leave room for three lines.
    const int lineRoom = int(std::ceil(3 * QFontMetricsF(m_receiptField->font()).lineSpacing()));
    const int verticalInset = std::clamp((78 - lineRoom) / 2, 0, 11);
    m_receiptField->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; border: none; padding: %3px 12px;"
                                                 " selection-background-color: %2; }")
                                      .arg(AppColor::textPrimary().name(), AppColor::temporalSignalMuted().name())
                                      .arg(verticalInset));
    QPalette palette = m_receiptField->palette();
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    palette.setColor(QPalette::Text, AppColor::textPrimary());
    m_receiptField->setPalette(palette);
    m_receiptField->installEventFilter(this);
    m_receiptField->viewport()->installEventFilter(this);
    QPlainTextEdit* field = m_receiptField;
    connect(field, &QPlainTextEdit::textChanged, view, [view, field] {
        // Only the user's edits arrive here: the seed was set before the connection.
        view->setReceiptDescription(field->toPlainText());
    });
    m_layout->addWidget(m_receiptField);
    // The project menu.
    auto* menu = column(0);
    auto* trigger = new ProjectTrigger(m_view.selectedReceiptTheme(), m_view.isProjectDropdownExpanded(), this);
    m_projectTrigger = trigger;
    connect(trigger, &QAbstractButton::clicked, view, [view] { view->toggleProjectDropdown(); });
    menu->addWidget(trigger);
    const bool listOpen = m_view.isProjectDropdownExpanded();
    // Toggled: the list comes in, or is built to go out.
    if (listOpen || m_transitions.projectList) {
        auto* content = new QWidget;
        content->setAttribute(Qt::WA_TranslucentBackground);
        auto* rows = column(0);
        rows->setContentsMargins(0, 4, 0, 4);
        content->setLayout(rows);
        const auto selected = m_view.selectedReceiptProjectID();
        const auto addRow = [&](const std::optional<Theme>& theme) {
            const bool isSelected = theme ? selected == theme->id : !selected;
            auto* r = new ProjectRow(theme, isSelected, content);
            const std::optional<QUuid> id = theme ? std::optional(theme->id) : std::nullopt;
            connect(r, &QAbstractButton::clicked, view, [view, id] { view->pickReceiptProject(id); });
            rows->addWidget(r);
        };
        addRow(std::nullopt);
        rows->addWidget(hline(content));
        for (const Theme& theme : m_view.receiptProjects())
            addRow(theme);
        auto* list = new ProjectList(this);
        list->setWidget(content);
        list->setWidgetResizable(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setStyleSheet(QStringLiteral(
            "QScrollArea { background: transparent; border: none; }"
            "QScrollArea > QWidget > QWidget { background: transparent; }"
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 20px; }"
            "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }")
                                         .arg(AppColor::controlEmphasized().name()));
        const int contentHeight = content->sizeHint().height();
        list->setFixedHeight(std::min(200, contentHeight));
        constexpr int gap = 4;
        if (listOpen)
            m_projectList = list;
        if (m_transitions.projectList) {
            // The gap above the list comes and goes with it.
            auto* holder = new QWidget(this);
            holder->setAttribute(Qt::WA_TranslucentBackground);
            auto* held = column(0);
            held->setContentsMargins(0, gap, 0, 0);
            holder->setLayout(held);
            held->addWidget(list);
            // The chevron turns with the list over the same curve.
            trigger->setOpenness(listOpen ? 0 : 1);
            addMoving(menu, holder, listOpen, [trigger](double openness) { trigger->setOpenness(openness); });
        } else {
            menu->addSpacing(gap);
            menu->addWidget(list);
        }
    }
    m_layout->addLayout(menu);
    // The buttons.
    auto* buttons = row(8);
    buttons->addStretch(1);
    auto* goFocus = new NotchButton(NotchButton::Style::action, NotchTexts::goToFocus, QStringLiteral("arrow.up.right"), this);
    auto* okay = new NotchButton(NotchButton::Style::action, NotchTexts::okay, {}, this);
    okay->setPrimary(true);
    connect(goFocus, &QAbstractButton::clicked, view, [this, view] {
        const auto give = m_keyboardRequest;
        view->confirmReceipt(true);
        if (give)
            give(false);
    });
    connect(okay, &QAbstractButton::clicked, view, [this, view] {
        const auto give = m_keyboardRequest;
        view->confirmReceipt(false);
        if (give)
            give(false);
    });
    buttons->addWidget(goFocus);
    buttons->addWidget(okay);
    m_layout->addLayout(buttons);
}

void NotchPanelView::buildAttention()
{
    AppStore* store = &m_view.store();
    NativeNotchView* view = &m_view;
    if (!m_view.usesHardwareExpandedComposition()) {
        auto* header = row(16);
        auto* title = row(8);
        auto* dot = new NotchPaintedWidget(
            [](QPainter& p, const QRect& r) { projectDot(p, QRectF(r).center(), 7, AppColor::temporalSignal()); },
            QSize(7, 7), this);
        dot->setFixedSize(7, 7);
        title->addWidget(dot);
        const QFont titleFont = NotchFonts::system(18, QFont::Medium);
        title->addWidget(new NotchText(NotchTexts::attentionQuestion, titleFont, AppColor::textPrimary(), this));
        header->addLayout(title);
        // The row's 16 on both sides of a spacer of at least 12 (a Qt spacer takes none of its own).
        header->addSpacerItem(new QSpacerItem(12 + 16, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        const QFont clockFont = NotchFonts::mono(12, QFont::Medium);
        m_attentionClock = new NotchText(QString(), clockFont, AppColor::temporalSignal(), this);
        m_attentionClock->setSource([view] { return view->store().focus().focusCompactTime(view->presentationMoment()); });
        m_attentionClock->setMinimumWidth(48);
        m_attentionClock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The row stands on the title's baseline: the smaller clock sits lower by the
        // difference of the two ascents.
        auto* clockColumn = column(0);
        clockColumn->setContentsMargins(
            0, int(std::lround(QFontMetricsF(titleFont).ascent() - QFontMetricsF(clockFont).ascent())), 0, 0);
        clockColumn->addWidget(m_attentionClock);
        header->addLayout(clockColumn);
        header->setAlignment(title, Qt::AlignTop);
        header->setAlignment(clockColumn, Qt::AlignTop);
        m_layout->addLayout(header);
    }
    if (const auto& reminder = store->focus().pendingFocusAttentionReminder()) {
        auto* block = row(16);
        auto* tile = new NotchPaintedWidget(
            [](QPainter& p, const QRect& r) {
                QPainterPath path;
                path.addRoundedRect(QRectF(r), 6, 6);
                p.fillPath(path, AppColor::controlTrack());
                p.drawPixmap(QPointF(r.center().x() - 6.5 + 0.5, r.center().y() - 6.5 + 0.5),
                    AppIcons::symbol(QStringLiteral("app"), AppColor::textSecondary(), 13));
            },
            QSize(40, 40), this);
        tile->setFixedSize(40, 40);
        block->addWidget(tile);
        auto* texts = column(3);
        texts->addStretch(1);
        texts->addWidget(new NotchText(NotchTexts::currentActivity, NotchFonts::system(12, QFont::Medium), AppColor::textFaint(), this));
        texts->addWidget(new NotchText(reminder->itemName, NotchFonts::system(15, QFont::Medium), AppColor::textPrimary(), this));
        const QString detail = reminder->detail.value_or(QString()).trimmed();
        if (!detail.isEmpty())
            texts->addWidget(new NotchText(detail, NotchFonts::system(12, QFont::Normal), AppColor::textMuted(), this));
        texts->addStretch(1);
        block->addLayout(texts, 1);
        auto* holder = new QWidget(this);
        holder->setAttribute(Qt::WA_TranslucentBackground);
        holder->setLayout(block);
        holder->setMinimumHeight(132);
        m_layout->addWidget(holder);
        m_layout->addWidget(new NotchText(NotchTexts::stillTiming, NotchFonts::system(12, QFont::Normal), AppColor::textSecondary(), this));
    }
    m_layout->addSpacing(24);
    auto* actions = row(8);
    auto* end = new NotchButton(NotchButton::Style::reminder, NotchTexts::endFocus, {}, this);
    connectButton(end, [store] { store->focus().endFocusFromAttentionReminder(); }, false);
    auto* ignore = new NotchButton(NotchButton::Style::reminder, NotchTexts::ignoreItem, {}, this);
    connectButton(ignore, [store] { store->focus().ignoreFocusAttentionReminderItem(); }, true);
    auto* keep = new NotchButton(NotchButton::Style::reminder, NotchTexts::continueFocus, {}, this);
    keep->setPrimary(true);
    connectButton(keep, [store] {
        store->focus().resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action::thanked);
    }, true);
    actions->addWidget(end, 1);
    actions->addWidget(ignore, 1);
    actions->addWidget(keep, 1);
    m_layout->addLayout(actions);
}

void NotchPanelView::buildCompletion()
{
    NativeNotchView* view = &m_view;
    AppStore* store = &m_view.store();
    if (const auto review = m_view.focusCompletionReview()) {
        // Facts.
        auto* facts = row(18);
        auto* duration = column(2);
        duration->addWidget(new NotchText(review->durationText, NotchFonts::mono(26, QFont::Medium), AppColor::temporalSignal(), this));
        duration->addWidget(new NotchText(NotchTexts::thisFocus, NotchFonts::system(10, QFont::Normal), AppColor::textFaint(), this));
        auto* durationBox = new QWidget(this);
        durationBox->setLayout(duration);
        durationBox->setFixedWidth(88);
        facts->addWidget(durationBox);
        facts->addWidget(vline(42, this));
        auto* about = column(6);
        auto* intention = new NotchText(review->intention.value_or(NotchTexts::focusEnded),
            NotchFonts::system(13, QFont::Medium), AppColor::textPrimary(), this);
        intention->setMaximumLines(2);
        about->addWidget(intention);
        if (review->project) {
            auto* projectRow = row(6);
            const QColor colour = AppColor::projectColor(review->project->colorToken);
            auto* dot = new NotchPaintedWidget(
                [colour](QPainter& p, const QRect& r) { projectDot(p, QRectF(r).center(), 7, colour); }, QSize(7, 7), this);
            dot->setFixedSize(7, 7);
            projectRow->addWidget(dot);
            projectRow->addWidget(new NotchText(review->project->name, NotchFonts::system(11, QFont::Normal), AppColor::textSecondary(), this), 1);
            about->addLayout(projectRow);
        }
        facts->addLayout(about, 1);
        m_layout->addLayout(facts);
        // Main activities.
        if (!review->activities.empty()) {
            m_layout->addSpacing(24);
            auto* activities = column(10);
            activities->addWidget(new NotchText(NotchTexts::mainActivities, NotchFonts::system(11, QFont::Medium), AppColor::textFaint(), this));
            const double maximum = review->duration;
            for (const NotchFocusActivityItem& item : review->activities) {
                const QString glyph = NotchSurfaceRules::activityGlyph(item.name);
                const QString minutes = NotchSurfaceRules::activityDurationText(item.duration);
                const double fraction = NotchSurfaceRules::activityBarFraction(item.duration, maximum);
                const QString name = item.name;
                auto* line = new NotchPaintedWidget(
                    [glyph, minutes, fraction, name](QPainter& p, const QRect& r) {
                        const double cy = r.height() / 2.0;
                        p.drawPixmap(QPointF(2.5, cy - 5.5), AppIcons::symbol(glyph, AppColor::textSecondary(), 11));
                        const QFont nameFont = NotchFonts::system(11, QFont::Normal);
                        p.setFont(nameFont);
                        p.setPen(AppColor::textPrimary());
                        p.drawText(QRectF(16 + 9, 0, 86, r.height()), Qt::AlignVCenter,
                            QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, 86));
                        const double barLeft = 16 + 9 + 86 + 9;
                        const double barWidth = std::max(0.0, r.width() - barLeft - 9 - 48);
                        QPainterPath track;
                        track.addRoundedRect(QRectF(barLeft, cy - 2.5, barWidth, 5), 2.5, 2.5);
                        p.fillPath(track, AppColor::controlTrack());
                        if (fraction > 0) {
                            QPainterPath fill;
                            fill.addRoundedRect(QRectF(barLeft, cy - 2.5, barWidth * fraction, 5), 2.5, 2.5);
                            p.fillPath(fill, alpha(AppColor::temporalSignal(), 0.58));
                        }
                        p.setFont(NotchFonts::mono(10, QFont::Normal));
                        p.setPen(AppColor::textSecondary());
                        p.drawText(QRectF(r.width() - 48, 0, 48, r.height()), Qt::AlignVCenter | Qt::AlignRight, minutes);
                    },
                    QSize(400, 17), this);
                line->setFixedHeight(17);
                line->setAccessibleName(name + QLatin1Char(' ') + minutes);
                activities->addWidget(line);
            }
            m_layout->addLayout(activities);
        }
        m_layout->addSpacing(24);
        m_layout->addWidget(hline(this));
        m_layout->addSpacing(24);
        // Judgment: view state only.
        auto* judgment = column(12);
        judgment->addWidget(new NotchText(NotchTexts::judgmentQuestion, NotchFonts::system(12, QFont::Medium), AppColor::textPrimary(), this));
        auto* segments = new JudgmentTrack(this);
        PaintedAccessibility::hide(segments);
        segments->setFixedHeight(36);
        auto* segmentRow = row(2);
        segmentRow->setContentsMargins(2, 2, 2, 2);
        segments->setLayout(segmentRow);
        auto* group = new QButtonGroup(segments);
        group->setExclusive(true);
        for (NotchFocusAlignment alignment : NotchFocusAlignmentText::all) {
            auto* segment = new NotchButton(NotchButton::Style::segment, NotchFocusAlignmentText::rawValue(alignment), {}, segments);
            PaintedAccessibility::setExclusiveChoice(segment);
            segment->setFixedLabelHeight(32);
            segment->setChecked(m_view.completionAlignment() == alignment);
            group->addButton(segment);
            connect(segment, &QAbstractButton::clicked, view, [view, alignment] { view->setCompletionAlignment(alignment); });
            segmentRow->addWidget(segment, 1);
        }
        judgment->addWidget(segments);
        m_layout->addLayout(judgment);
        m_layout->addSpacing(20);
    }
    m_layout->addWidget(hline(this));
    m_layout->addSpacing(24);
    auto* actions = row(8);
    auto* open = new NotchButton(NotchButton::Style::action, NotchTexts::viewThisFocus, QStringLiteral("arrow.up.right"), this);
    connectButton(open, [view] { view->openFocus(); }, false);
    auto* okay = new NotchButton(NotchButton::Style::action, NotchTexts::okay, {}, this);
    connectButton(okay, [store] { store->focus().dismissFocusCompletionPrompt(); }, true);
    auto* rest = new NotchButton(NotchButton::Style::action, NotchTexts::breakFiveMinutes, QStringLiteral("pause.fill"), this);
    rest->setPrimary(true);
    connectButton(rest, [view] { view->startBreakFromReview(); }, false);
    actions->addWidget(open);
    // The row's 8 on both sides of a spacer of at least 8 (a Qt spacer takes none of its own).
    actions->addSpacing(8 + 8);
    actions->addStretch(1);
    actions->addWidget(okay);
    actions->addWidget(rest);
    m_layout->addLayout(actions);
}

void NotchPanelView::buildCodex()
{
    NativeNotchView* view = &m_view;
    CodexCompletionController* reminders = &m_view.reminders();
    const auto& current = reminders->current();
    const bool permission = current && current->kind == CodexCompletionEvent::Kind::permission;
    auto* body = new CodexBody(m_view.codexTitle(), m_view.codexPreview(), this);
    connect(body, &QAbstractButton::clicked, view, [view] { view->openCurrentCodexTask(); });
    m_layout->addWidget(body);
    m_layout->addSpacing(12);
    auto* footer = row(12);
    auto* place = new NotchText(m_view.codexWorkspace(), NotchFonts::system(11, QFont::Normal), AppColor::textMuted(), this);
    place->setElide(Qt::ElideMiddle);
    // Its own width, cut in the middle only when the row runs short; the spacer takes the rest.
    place->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    footer->addWidget(place);
    if (reminders->pendingCount() >= 2) {
        const long long more = reminders->pendingCount() - 1;
        auto* next = new NotchButton(NotchButton::Style::plain, NotchTexts::counted(NotchTexts::codexMore, more),
            QStringLiteral("chevron.down"), this);
        next->setTrailingSymbol(true);
        next->setSymbolSize(10);
        next->setSymbolGap(AppSpacing::x2);
        next->setToolTip(NotchTexts::codexNext);
        next->setAccessibleName(NotchTexts::counted(NotchTexts::codexMoreAccessibility, more));
        connect(next, &QAbstractButton::clicked, reminders, [reminders] { reminders->next(); });
        footer->addWidget(next);
    }
    // The footer's 12 stand on both sides of a spacer of the default minimum length (8).
    footer->addSpacing(12 + 8);
    footer->addStretch(1);
    auto* open = new NotchButton(NotchButton::Style::codexOpen,
        permission ? NotchTexts::codexOpenPermission : NotchTexts::codexOpenTask, QStringLiteral("arrow.up.right"), this);
    open->setTrailingSymbol(true);
    open->setSymbolGap(AppSpacing::x2);
    open->setToolTip(NotchTexts::codexBackToTask);
    connect(open, &QAbstractButton::clicked, view, [view] { view->openCurrentCodexTask(); });
    footer->addWidget(open);
    m_layout->addLayout(footer);
}

bool NotchPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_receiptField && (watched == m_receiptField || watched == m_receiptField->viewport())) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_view.setDescriptionFocused(true);
            if (m_keyboardRequest)
                m_keyboardRequest(true);
        } else if (event->type() == QEvent::FocusIn) {
            m_view.setDescriptionFocused(true);
            update();
        } else if (event->type() == QEvent::FocusOut) {
            m_view.setDescriptionFocused(false);
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NotchPanelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_receiptField)
        return;
    // The field's card is its whole frame, the outline stroked on the frame's edge.
    const QRectF field = QRectF(m_receiptField->geometry());
    const bool focused = m_view.isDescriptionFocused() || m_receiptField->hasFocus();
    DrawerPainting::roundedRect(
        p, field, 6, AppColor::controlTrack(), focused ? AppColor::controlFocus() : AppColor::controlBorder());
    if (focused) {
        p.setPen(QPen(alpha(AppColor::controlFocus(), 0.12), 3));
        p.drawRoundedRect(field.adjusted(-2, -2, 2, 2), 7, 7);
    }
}
