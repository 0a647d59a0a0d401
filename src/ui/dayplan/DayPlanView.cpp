#include "ui/dayplan/DayPlanView.h"
#include "ui/controls/LayoutTabOrder.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/controls/ScaleFadeEffect.h"
#include "ui/style/AppEasing.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/dayplan/DayPlanPageRules.h"
#include "app/dayplan/DayPlanTexts.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/Json.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/DayPlanNavigationPolicy.h"
#include "ui/dayplan/DayPlanContextView.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/dayplan/DayPlanWeeklyTodoComposer.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/dayplan/DayPlanBoardView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/controls/FocusRing.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A click-taking veil over the page behind a composer.
class Scrim : public QWidget {
public:
    Scrim(std::function<void()> clicked, QWidget* parent)
        : QWidget(parent)
        , m_clicked(std::move(clicked))
    {
        setObjectName(QStringLiteral("dayPlanScrim"));
        // A backdrop behind the composer, which carries its own way out.
        PaintedAccessibility::hide(this);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor veil = AppColor::canvas();
        veil.setAlphaF(0.72);
        painter.fillRect(rect(), veil);
    }
    void mousePressEvent(QMouseEvent*) override { m_clicked(); }

private:
    std::function<void()> m_clicked;
};

class Workbench : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppColor::workbench()); }
};

// The lens switch: a calendar, the label and a chevron that points up while the nearby lens
// shows, on the action fill with an outline that strengthens under the pointer.
class LensButton : public ShellButton {
public:
    explicit LensButton(QWidget* parent)
        : ShellButton(parent)
    {
        ShellButton::Look look;
        look.foreground = AppColor::textSecondary();
        look.fill = AppColor::action();
        look.fillHover = AppColor::actionHover();
        look.border = AppColor::controlBorder();
        look.radius = AppRadius::small;
        look.font = DrawerPainting::font(AppUIFontSize::caption, QFont::DemiBold);
        look.spacing = AppSpacing::x2;
        look.paddingLeft = AppSpacing::x3;
        look.paddingRight = AppSpacing::x3;
        look.fixedHeight = 38;
        setLook(look);
        setSymbol(QStringLiteral("chevron.down"));
        const BlurredShadow::Look cast = shadow();
        auto* effect = new QGraphicsDropShadowEffect(this);
        effect->setBlurRadius(cast.radius * 2);
        effect->setOffset(cast.offset);
        effect->setColor(cast.colour);
        setGraphicsEffect(effect);
    }

    static BlurredShadow::Look shadow()
    {
        QColor shade = AppColor::shadow();
        shade.setAlphaF(shade.alphaF() * 0.45);
        return { shade, 10, QPointF(0, 3) };
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(look().font);
        return { look().paddingLeft + AppUIFontSize::caption + look().spacing + metrics.horizontalAdvance(text())
                + look().spacing + AppUIFontSize::micro + look().paddingRight,
            look().fixedHeight };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QColor shownBorder() const override
    {
        return isHovered() ? AppColor::controlStrongBorder() : AppColor::controlBorder();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF bounds = rect();
        paintFrame(painter);
        FocusRing::paint(painter, this, bounds, look().radius);
        const qreal dpr = devicePixelRatioF();
        const qreal mid = bounds.center().y();
        qreal x = look().paddingLeft;
        const int calendar = AppUIFontSize::caption;
        painter.drawPixmap(QPointF(x, std::round(mid - calendar / 2.0)),
            AppIcons::symbol(QStringLiteral("calendar"), AppColor::textMuted(), calendar, dpr));
        x += calendar + look().spacing;
        const QFontMetrics metrics(look().font);
        const int textWidth = metrics.horizontalAdvance(text());
        painter.setFont(look().font);
        painter.setPen(look().foreground);
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + look().spacing;
        const int chevron = AppUIFontSize::micro;
        painter.drawPixmap(QPointF(x, std::round(mid - chevron / 2.0)),
            AppIcons::symbol(symbol(), AppColor::textMuted(), chevron, dpr));
    }
};

// Pictures of the header's parts drawn over it while the lens switches: the parts leaving
// fade (the title also slides out to the leading edge), the parts arriving fade in (the
// title slides in from it). It covers the header on the workbench colour and takes no clicks.
class HeaderTransition : public QWidget {
public:
    struct Part {
        QPixmap picture;
        QPoint at;
        bool arriving = false;
        bool slides = false;
        // The shadow the part casts around its picture (a picture ends at the part's edges).
        std::optional<BlurredShadow::Look> shadow = std::nullopt;
        qreal cornerRadius = 0;
    };

    HeaderTransition(std::vector<Part> parts, QWidget* header)
        : QWidget(header)
        , m_parts(std::move(parts))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        PaintedAccessibility::hide(this);
        setGeometry(header->rect());
        raise();
        show();
    }
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColor::workbench());
        for (const Part& part : m_parts) {
            const double shown = part.arriving ? m_progress : 1 - m_progress;
            const double width = part.picture.width() / part.picture.devicePixelRatio();
            const double slide = part.slides ? -(width + part.at.x()) * (1 - shown) : 0;
            painter.setOpacity(std::clamp(shown, 0.0, 1.0));
            const QPointF at(part.at.x() + slide, part.at.y());
            if (part.shadow)
                BlurredShadow::paintRounded(painter, QRectF(at, QSizeF(part.picture.size()) / part.picture.devicePixelRatio()),
                    part.cornerRadius, *part.shadow);
            painter.drawPixmap(at, part.picture);
        }
    }

private:
    std::vector<Part> m_parts;
    double m_progress = 0;
};

} // namespace

// --- drag clean-up ---

DayPlanDragCleanup DayPlanDragCleanup::standard(QObject* context)
{
    QPointer<QObject> guard(context);
    return DayPlanDragCleanup {
        [guard](int ms, std::function<void()> step) {
            if (guard)
                QTimer::singleShot(ms, guard, std::move(step));
        },
        [] { return QGuiApplication::mouseButtons() != Qt::NoButton; },
    };
}

void DayPlanDragCleanup::start(std::function<void()> finish) const
{
    auto schedule = this->schedule;
    auto pressed = this->buttonsPressed;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [schedule, pressed, finish, weak = std::weak_ptr<std::function<void()>>(poll)]() {
        if (pressed()) {
            if (auto again = weak.lock())
                schedule(60, [again] { (*again)(); });
            return;
        }
        schedule(80, finish);
    };
    schedule(160, [poll] { (*poll)(); });
}

// --- the page ---

DayPlanView::DayPlanView(AppStore& store, const QDateTime& selectedDate, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_selectedDate(store.calendar().startOfDay(selectedDate))
    , m_dragCleanup(DayPlanDragCleanup::standard(this))
{
    setObjectName(QStringLiteral("dayPlanView"));
    // Its keys reach it from the focused control inside; a click still gives it the focus.
    setFocusPolicy(Qt::ClickFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* main = new Workbench(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(main);
    m_header->setFixedHeight(72);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(28, 0, 28, 0);
    header->setSpacing(AppSpacing::x4);
    // "近日" and its range 12 apart on one baseline.
    auto* titlesBox = new QWidget(m_header);
    auto* titles = new QHBoxLayout(titlesBox);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(AppSpacing::x3);
    m_title = DrawerPainting::label(
        QString(), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), titlesBox);
    m_title->setObjectName(QStringLiteral("dayPlanTitle"));
    m_range = DrawerPainting::label(
        QString(), AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), titlesBox);
    titles->addWidget(m_title, 0, Qt::AlignTop);
    m_range->setContentsMargins(0, m_title->fontMetrics().ascent() - m_range->fontMetrics().ascent(), 0, 0);
    titles->addWidget(m_range, 0, Qt::AlignTop);
    header->addWidget(titlesBox, 0, Qt::AlignVCenter);
    m_lens = new LensButton(m_header);
    m_lens->setObjectName(QStringLiteral("nearbyLensButton"));
    connect(m_lens, &QAbstractButton::clicked, this, &DayPlanView::toggleDisplayMode);
    header->addWidget(m_lens);
    header->addStretch(1);
    m_navigator = new SegmentedDateNavigator(
        CompactDateNavigatorDayBasis::civilDay, [this] { return m_store.now(); }, m_store.calendar(),
        m_header);
    connect(m_navigator, &SegmentedDateNavigator::dateSelected, this, &DayPlanView::selectDate);
    header->addWidget(m_navigator);
    column->addWidget(m_header);
    DayPlanBoardInputs board;
    board.draggingTodoID = [this] { return m_draggingTodoID; };
    board.setDraggingTodoID = [this](std::optional<QUuid> id) { setDraggingTodoID(std::move(id)); };
    board.dragTarget = [this] { return m_dragTarget; };
    board.setDragTarget = [this](std::optional<DayPlanDragTarget> target) { setDragTarget(std::move(target)); };
    board.flashedTodoID = [this] { return m_flashedTodoID; };
    board.selectedDate = [this] { return m_selectedDate; };
    board.displayMode = [this] { return m_displayMode; };
    board.isPlanEditable = [this] { return isPlanEditable(); };
    board.isViewingToday = [this] { return isViewingToday(); };
    board.openComposer = [this](DayPlanDestination destination) { openComposer(destination); };
    board.openNearbyComposer = [this](const QDateTime& date) { openNearbyComposer(date); };
    board.preferredNearbyTodoID = [this](const QDateTime& date) { return preferredNearbyTodoID(date); };
    board.editNearbyTodo = [this](const ActionTodo& todo, const QDateTime& date) { openNearbyEditor(todo, date); };
    board.openEditor = [this](const ActionTodo& todo, DayPlanDestination destination) { openEditor(todo, destination); };
    board.beginDrag = [this](const QUuid& id) { return beginDrag(id); };
    board.performDrop = [this] { performDrop(); };
    board.selectDate = [this](const QDateTime& date) { selectDate(date); };
    board.morningFocusRequestID = [this] { return m_morningFocusRequestID; };
    board.didFocusMorningThought = [this] { didFocusMorningThought(); };
    m_board = new DayPlanBoardView(m_store, std::move(board), main);
    column->addWidget(m_board, 1);
    row->addWidget(main, 1);

    m_context
        = new DayPlanContextView(m_store, contextInputs(), DayPlanPageRules::contextWidth(width()), this);
    row->addWidget(m_context);

    m_composerScrim = new Scrim([this] { closeComposer(); }, this);
    DayPlanQuickComposer::Options composerOptions;
    composerOptions.showsNote = true;
    m_quick = new DayPlanQuickComposer(m_store.projects(), m_store.timeline(), composerOptions, this);
    m_quick->hide();
    LayoutTabOrder::holdTab(m_quick, m_composerScrim);
    connect(m_quick, &DayPlanQuickComposer::cancelRequested, this, &DayPlanView::closeComposer);
    connect(m_quick, &DayPlanQuickComposer::saveRequested, this, &DayPlanView::saveComposer);
    connect(m_quick, &DayPlanQuickComposer::retryRequested, this, &DayPlanView::retryComposerSave);
    m_weeklyScrim = new Scrim([this] { closeWeeklyTodoComposer(); }, this);
    m_weekly = new DayPlanWeeklyTodoComposer(m_store, this);
    m_weekly->hide();
    LayoutTabOrder::holdTab(m_weekly, m_weeklyScrim);
    connect(
        m_weekly, &DayPlanWeeklyTodoComposer::cancelRequested, this, &DayPlanView::closeWeeklyTodoComposer);
    connect(m_weekly, &DayPlanWeeklyTodoComposer::saveRequested, this, &DayPlanView::saveWeeklyTodo);
    connect(m_weekly, &DayPlanWeeklyTodoComposer::heightChanged, this, &DayPlanView::layoutOverlays);

    m_titleTimer.setInterval(60 * 1000);
    connect(&m_titleTimer, &QTimer::timeout, this, [this] {
        refreshHeader();
        m_navigator->refresh();
    });
    connect(&m_store.dayPlan(), &DayPlanStore::dayPlanNavigationRequestChanged, this,
        &DayPlanView::handleNavigationRequestIfNeeded);
    // One published plan: another day's plan published by someone else brings the page's day back.
    connect(&m_store.dayPlan(), &DayPlanStore::dayPlanSelectionChanged, this, [this] {
        if (m_reloading || !isVisible())
            return;
        if (m_store.dayPlan().dayPlanSelection().localDateKey
            != ActionFeedbackCalendar::dayKey(m_selectedDate, m_store.calendar()))
            QTimer::singleShot(0, this, [this] { reloadSelectedDate(); });
    });
    refreshHeader();
}

DayPlanView::~DayPlanView() = default;

bool DayPlanView::isViewingToday() const
{
    return DayPlanDatePresentation::selection(m_selectedDate, m_store.now(), m_store.calendar())
        == DayPlanDateSelection::today;
}

bool DayPlanView::isPlanEditable() const
{
    return DayPlanDatePresentation::isPlanEditable(m_selectedDate, m_store.now(), m_store.calendar());
}

void DayPlanView::reloadSelectedDate()
{
    if (!isVisible())
        return;
    const Calendar cal = m_store.calendar();
    if (m_store.dayPlan().dayPlanSelection().localDateKey == ActionFeedbackCalendar::dayKey(m_selectedDate, cal))
        return;
    m_reloading = true;
    m_store.dayPlan().reloadDayPlanSelection(m_selectedDate, m_store.now(), cal);
    m_reloading = false;
}

void DayPlanView::refreshHeader()
{
    const QDateTime now = m_store.now();
    const Calendar cal = m_store.calendar();
    const bool nearby = m_displayMode == DisplayMode::nearby;
    if (nearby) {
        m_title->setText(QStringLiteral("近日"));
        m_range->setText(DayPlanNearbyPresentation::rangeLabel(m_selectedDate, cal));
    } else {
        m_title->setText(DayPlanDatePresentation::title(m_selectedDate, now, cal));
    }
    m_range->setVisible(nearby);
    m_navigator->setVisible(!nearby);
    m_navigator->setSelectedDate(m_selectedDate);
    const QString lens = nearby ? QStringLiteral("收起近日") : QStringLiteral("展开近日");
    m_lens->setText(lens);
    m_lens->setSymbol(nearby ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    m_lens->setToolTip(lens);
    m_lens->setAccessibleName(lens);
    m_lens->setAccessibleDescription(
        nearby ? QStringLiteral("近日面板已展开") : QStringLiteral("近日面板已收起"));
    // In the nearby lens the lens button moves to the trailing end.
    auto* row = static_cast<QHBoxLayout*>(m_header->layout());
    row->removeWidget(m_lens);
    row->insertWidget(nearby ? row->count() : 1, m_lens);
}

void DayPlanView::refreshContext() { m_context->setInputs(contextInputs()); }

void DayPlanView::refreshBoard()
{
    if (m_board)
        m_board->refresh();
}

DayPlanContextInputs DayPlanView::contextInputs()
{
    DayPlanContextInputs inputs;
    inputs.selectedDate = m_selectedDate;
    inputs.isEditable = isViewingToday();
    inputs.draggingTodoID = [this] { return m_draggingTodoID; };
    inputs.editTodo = [this](const ActionTodo& todo) { openSourceTodoEditor(todo); };
    inputs.beginDrag = [this](const QUuid& id) { return beginDrag(id); };
    inputs.openWeeklyTodoComposer
        = [this](const ProjectWeeklyContext& goal) { openWeeklyTodoComposer(goal); };
    return inputs;
}

void DayPlanView::selectDate(const QDateTime& date)
{
    const Calendar cal = m_store.calendar();
    const QDateTime day = cal.startOfDay(date);
    closeComposer();
    closeWeeklyTodoComposer();
    m_draggingTodoID.reset();
    m_dragTarget.reset();
    m_flashedTodoID.reset();
    m_selectedDate = day;
    const bool lensChanges = m_displayMode != DisplayMode::day;
    m_displayMode = DisplayMode::day;
    m_reloading = true;
    m_store.dayPlan().reloadDayPlanSelection(day, m_store.now(), cal);
    m_reloading = false;
    if (lensChanges)
        animateHeader([this] { refreshHeader(); });
    else
        refreshHeader();
    refreshContext();
    refreshBoard();
}

void DayPlanView::toggleDisplayMode()
{
    closeComposer();
    m_draggingTodoID.reset();
    m_dragTarget.reset();
    m_displayMode = m_displayMode == DisplayMode::day ? DisplayMode::nearby : DisplayMode::day;
    // The toggle keeps the keyboard when the arrangement holding it goes, or when a click
    // left it on the page: else the window's rule hands it to the control standing where the
    // old holder stood, another todo's (its 从这一天移除). A click's landing shows no ring.
    if (QWidget* holder = QApplication::focusWidget(); holder == this)
        m_lens->setFocus(Qt::MouseFocusReason);
    else if (holder && m_board && m_board->isAncestorOf(holder))
        m_lens->setFocus(Qt::OtherFocusReason);
    animateHeader([this] { refreshHeader(); });
    refreshBoard();
}

void DayPlanView::animateHeader(const std::function<void()>& change)
{
    // A switch still running lands on its end first.
    if (m_headerMotion)
        m_headerMotion->setCurrentTime(m_headerMotion->duration());
    if (!m_header->isVisible()) {
        change();
        return;
    }
    const bool reduced = ReducedMotion::isReduced();
    const auto pictures = [this, reduced](bool arriving) {
        std::vector<HeaderTransition::Part> parts;
        const auto add = [&](QWidget* widget, bool isTitle) {
            if (!widget->isVisible() || widget->size().isEmpty())
                return;
            // Only what the part draws, without a window background behind it; a part with an
            // effect (the lens button's shadow) is drawn through it.
            QPixmap picture;
            if (widget->graphicsEffect()) {
                picture = widget->grab();
            } else {
                const qreal ratio = widget->devicePixelRatioF();
                picture = QPixmap(widget->size() * ratio);
                picture.setDevicePixelRatio(ratio);
                picture.fill(Qt::transparent);
                widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            }
            HeaderTransition::Part part { picture, widget->mapTo(m_header, QPoint(0, 0)), arriving, isTitle && !reduced };
            // The lens button's shadow fades with its picture, as the button keeps it.
            if (widget == m_lens) {
                part.shadow = LensButton::shadow();
                part.cornerRadius = AppRadius::small;
            }
            parts.push_back(std::move(part));
        };
        add(m_title, true);
        add(m_range, true);
        add(m_lens, false);
        add(m_navigator, false);
        return parts;
    };
    std::vector<HeaderTransition::Part> parts = pictures(false);
    change();
    m_title->parentWidget()->layout()->activate();
    m_header->layout()->activate();
    m_title->parentWidget()->layout()->activate();
    for (auto& part : pictures(true))
        parts.push_back(std::move(part));
    auto* cover = new HeaderTransition(std::move(parts), m_header);
    auto* motion = new QVariantAnimation(cover);
    motion->setObjectName(QStringLiteral("dayPlanHeaderMotion"));
    // The titles slide and fade over an ease-in-out of 0.28 s; under reduced motion
    // everything only fades, over an ease-out of 0.12 s.
    motion->setDuration(reduced ? headerReducedMs : headerMs);
    motion->setEasingCurve(reduced ? AppEasing::easeOut() : AppEasing::easeInOut());
    motion->setStartValue(0.0);
    motion->setEndValue(1.0);
    connect(motion, &QVariantAnimation::valueChanged, cover, [cover](const QVariant& v) { cover->setProgress(v.toDouble()); });
    connect(motion, &QVariantAnimation::finished, cover, [cover] {
        cover->hide();
        cover->deleteLater();
    });
    m_headerMotion = motion;
    motion->start();
}

void DayPlanView::handleNavigationRequestIfNeeded()
{
    const auto request = m_store.dayPlan().dayPlanNavigationRequest();
    if (!request)
        return;
    const Calendar cal = m_store.calendar();
    if (!cal.isSameDay(m_selectedDate, request->date))
        selectDate(cal.startOfDay(request->date));
    switch (request->target.kind) {
    case DayPlanNavigationTarget::Kind::todo: {
        const auto& todos = m_store.dayPlan().actionTodos();
        const auto todo = std::find_if(
            todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == request->target.todoID; });
        if (todo != todos.end())
            openSourceTodoEditor(*todo);
        break;
    }
    case DayPlanNavigationTarget::Kind::date:
        break;
    case DayPlanNavigationTarget::Kind::morningThought:
        m_morningFocusRequestID = request->id;
        refreshBoard();
        break;
    }
    m_store.dayPlan().consumeDayPlanNavigationRequest(request->id);
}

std::optional<QUuid> DayPlanView::defaultProject() const
{
    const auto projects = dayPlanProjects(m_store.projects().direction().directions);
    return projects.empty() ? std::nullopt : std::optional<QUuid>(projects.front().id);
}

void DayPlanView::transitionOverlay(
    QWidget* scrim, DayPlanCard* panel, bool in, QPointF anchor, double hiddenScale, QPointer<QVariantAnimation>& running)
{
    // A transition still running lands on its end first.
    if (running)
        running->setCurrentTime(running->duration());
    // What reads the open composers (the question on quitting) sees a leaving one as closed.
    panel->setProperty("leaving", !in);
    if (in) {
        scrim->show();
        scrim->raise();
        panel->show();
        panel->raise();
    }
    // Whatever the reduce-motion setting: the scrim fades; the panel fades while it grows
    // from (or shrinks to) its hidden scale about its anchor, its shadow drawn with it.
    auto* veil = new QGraphicsOpacityEffect(scrim);
    scrim->setGraphicsEffect(veil);
    auto* grow = new ScaleFadeEffect(anchor, panel);
    if (const auto shadow = panel->shadowLook())
        grow->setShadow(*shadow, panel->cornerRadius());
    panel->setGraphicsEffect(grow);
    const auto apply = [veil, grow, hiddenScale](double p) {
        veil->setOpacity(p);
        grow->setOpacity(p);
        grow->setScale(hiddenScale + (1 - hiddenScale) * p);
    };
    apply(in ? 0 : 1);
    auto* motion = new QVariantAnimation(this);
    motion->setObjectName(QStringLiteral("dayPlanOverlayMotion"));
    motion->setDuration(overlayMs);
    motion->setEasingCurve(AppEasing::easeOut());
    motion->setStartValue(in ? 0.0 : 1.0);
    motion->setEndValue(in ? 1.0 : 0.0);
    connect(motion, &QVariantAnimation::valueChanged, veil, [apply](const QVariant& v) { apply(v.toDouble()); });
    QPointer<QVariantAnimation>* slot = &running;
    connect(motion, &QVariantAnimation::finished, panel, [scrim, panel, in, slot] {
        *slot = nullptr;
        if (!in) {
            panel->hide();
            scrim->hide();
        }
        scrim->setGraphicsEffect(nullptr);
        panel->restoreShadow();
    });
    running = motion;
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void DayPlanView::presentComposer(DayPlanComposerPresentation presentation, const QString& note)
{
    m_noteDraft = note;
    m_composer = std::move(presentation);
    m_quick->setDraft(m_composer.draft, m_noteDraft);
    m_quick->setShowsDestinationPicker(isViewingToday()
        && (!m_composer.target || m_composer.target->source == DayPlanComposerTarget::Source::selectedDay));
    layoutOverlays();
    if (m_quick->isHidden() || m_quickMotion)
        transitionOverlay(m_composerScrim, m_quick, true, QPointF(1, 0), 0.985, m_quickMotion);
    m_quick->focusTitle();
}

void DayPlanView::openComposer(DayPlanDestination destination)
{
    closeWeeklyTodoComposer();
    presentComposer(
        { true, DayPlanComposerState { QString(), defaultProject(), destination, std::nullopt },
            DayPlanComposerTarget { DayPlanComposerTarget::Source::selectedDay, m_selectedDate } },
        QString());
}

void DayPlanView::openNearbyComposer(const QDateTime& date)
{
    const Calendar cal = m_store.calendar();
    if (!DayPlanDatePresentation::isPlanEditable(date, m_store.now(), cal))
        return;
    closeWeeklyTodoComposer();
    presentComposer(
        { true, DayPlanComposerState { QString(), defaultProject(), DayPlanDestination::task, std::nullopt },
            DayPlanComposerTarget { DayPlanComposerTarget::Source::nearby, cal.startOfDay(date) } },
        QString());
}

void DayPlanView::openEditor(const ActionTodo& todo, DayPlanDestination destination)
{
    presentComposer(
        { true, DayPlanComposerState { todo.title, todo.projectID, destination, todo.id },
            DayPlanComposerTarget { DayPlanComposerTarget::Source::selectedDay, m_selectedDate } },
        todo.note.value_or(QString()));
}

void DayPlanView::openNearbyEditor(const ActionTodo& todo, const QDateTime& date)
{
    const Calendar cal = m_store.calendar();
    if (!DayPlanDatePresentation::isPlanEditable(date, m_store.now(), cal))
        return;
    closeWeeklyTodoComposer();
    const DayPlanDestination current = m_store.dayPlan().dayPlanSelection().coreTodoID == todo.id
        ? DayPlanDestination::core
        : DayPlanDestination::task;
    presentComposer(
        { true, DayPlanComposerState { todo.title, todo.projectID, current, todo.id },
            DayPlanComposerTarget { DayPlanComposerTarget::Source::nearby, cal.startOfDay(date) } },
        todo.note.value_or(QString()));
}

void DayPlanView::openSourceTodoEditor(const ActionTodo& todo)
{
    openEditor(todo,
        m_store.dayPlan().dayPlanSelection().coreTodoID == todo.id ? DayPlanDestination::core
                                                         : DayPlanDestination::task);
}

std::optional<QUuid> DayPlanView::preferredNearbyTodoID(const QDateTime& date) const
{
    const auto found
        = m_preferredNearbyTodoIDs.constFind(ActionFeedbackCalendar::dayKey(date, m_store.calendar()));
    return found == m_preferredNearbyTodoIDs.constEnd() ? std::nullopt : std::optional<QUuid>(*found);
}

void DayPlanView::closeComposer()
{
    if (m_quick->titleField()->hasFocus())
        m_quick->titleField()->clearFocus();
    m_composer.isPresented = false;
    m_composer.target.reset();
    if (!m_quick->isHidden())
        transitionOverlay(m_composerScrim, m_quick, false, QPointF(1, 0), 0.985, m_quickMotion);
}

void DayPlanView::saveComposer()
{
    if (!m_composer.isPresented)
        return;
    const QDateTime now = m_store.now();
    const Calendar cal = m_store.calendar();
    const DayPlanComposerTarget target = m_composer.target.value_or(
        DayPlanComposerTarget { DayPlanComposerTarget::Source::selectedDay, m_selectedDate });
    DayPlanComposerState draft = m_quick->draft();
    m_noteDraft = m_quick->note();
    if (!draft.editingTodoID && target.source == DayPlanComposerTarget::Source::nearby)
        draft.destination = DayPlanDestination::task;
    m_composer.draft = draft;
    if (draft.title.trimmed().isEmpty()) {
        m_quick->focusTitle();
        return;
    }
    m_reloading = true;
    const std::optional<QUuid> id
        = target.source == DayPlanComposerTarget::Source::nearby && draft.editingTodoID
        ? DayPlanComposerMutation::persistNearbyEdit(draft, m_noteDraft, m_store.dayPlan(), target.planDate, now, cal)
        : DayPlanComposerMutation::persistedTodoID(draft, m_store.dayPlan(), target.planDate, now, cal);
    m_reloading = false;
    if (!id) {
        showComposerSaveIssue();
        m_quick->focusTitle();
        return;
    }
    if (target.source == DayPlanComposerTarget::Source::nearby) {
        m_preferredNearbyTodoIDs.insert(ActionFeedbackCalendar::dayKey(target.planDate, cal), *id);
        m_reloading = true;
        m_store.dayPlan().reloadDayPlanSelection(m_selectedDate, now, cal);
        m_reloading = false;
    } else if (draft.editingTodoID) {
        m_store.dayPlan().updateActionTodoNote(*draft.editingTodoID, m_noteDraft, now);
    }
    // A click on the composer's buttons leaves the keyboard on the page itself until the
    // window's rule hands it on.
    QWidget* holder = QApplication::focusWidget();
    const bool composerHadKeyboard = holder && (holder == this || m_quick->isAncestorOf(holder));
    closeComposer();
    // An edit saved from the composer leaves the keyboard on the edited todo's card (or its
    // nearby row): its card may be a new one, and the control in the old one's place is
    // another todo's.
    const bool nearby = target.source == DayPlanComposerTarget::Source::nearby;
    if (composerHadKeyboard && draft.editingTodoID) {
        QTimer::singleShot(0, this, [this, nearby, todo = nearby ? *id : *draft.editingTodoID] {
            // Whether the page still has the keyboard, asked before the board is made again:
            // a rebuilt arrangement hands its holder on to whatever follows, out of the page.
            QWidget* focused = QApplication::focusWidget();
            const bool pageHeld = !focused || isAncestorOf(focused);
            // The board as the saved todo now stands, so its card is the one that stays.
            refreshBoard();
            QAbstractButton* edit = nullptr;
            if (nearby) {
                edit = m_board ? m_board->nearbyRowOf(todo) : nullptr;
            } else {
                DayPlanTaskCard* card = m_board ? m_board->cardOf(todo) : nullptr;
                edit = card ? card->editButton() : nullptr;
            }
            if (edit && KeyboardKeeper::isSensibleHolder(edit) && pageHeld)
                edit->setFocus(Qt::OtherFocusReason);
        });
    }
}

void DayPlanView::showComposerSaveIssue()
{
    m_quick->showSaveIssue(DayPlanComposerSaveIssue::after(
        m_store.persistenceState(), m_store.dayPlan().dayPlanPersistenceIssue()));
    layoutOverlays();
}

void DayPlanView::retryComposerSave()
{
    if (!m_composer.isPresented)
        return;
    // A plan storage has not confirmed refuses every change: it goes first, then the draft.
    if (m_store.dayPlan().dayPlanPersistenceIssue()) {
        const std::optional<QDateTime> planDate = m_composer.target ? m_composer.target->planDate : m_selectedDate;
        m_reloading = true;
        const bool retried = m_store.dayPlan().retryDayPlanPersistence(planDate, m_store.now(), m_store.calendar());
        m_reloading = false;
        if (!retried) {
            showComposerSaveIssue();
            return;
        }
    }
    saveComposer();
}

bool DayPlanView::weeklyRuleHolds(const ProjectWeeklyContext& goal) const
{
    if (!isViewingToday())
        return false;
    if (m_store.weekPlan().weekPlanWeekKey() != ActionFeedbackCalendar::weekKey(m_selectedDate, m_store.calendar()))
        return false;
    const auto goals = m_store.weekPlan().weekPlanDirectionContexts();
    return std::any_of(goals.begin(), goals.end(),
        [&](const ProjectWeeklyContext& g) { return g.projectID == goal.projectID; });
}

void DayPlanView::openWeeklyTodoComposer(const ProjectWeeklyContext& goal)
{
    if (!weeklyRuleHolds(goal))
        return;
    closeComposer();
    m_weeklyTodoContext = goal;
    m_weekly->setTitle(QString());
    m_weekly->setContext(goal);
    layoutOverlays();
    if (m_weekly->isHidden() || m_weeklyMotion)
        transitionOverlay(m_weeklyScrim, m_weekly, true, QPointF(0.5, 0.5), 1.0, m_weeklyMotion);
    m_weekly->focusTitle();
}

void DayPlanView::closeWeeklyTodoComposer()
{
    // The keyboard goes back to the card of the goal the composer wrote for: its
    // 添加本周行动, also after the write draws the goals again.
    std::optional<QString> goalAdd;
    if (m_weekly->titleField()->hasFocus() && m_weeklyTodoContext) {
        const auto project = m_store.weekPlan().weekPlanProject(m_weeklyTodoContext->projectID);
        goalAdd = DayPlanPageRules::weeklyGoalAddName(project ? std::optional(project->name) : std::nullopt);
    }
    if (m_weekly->titleField()->hasFocus() && !goalAdd)
        m_weekly->titleField()->clearFocus();
    m_weeklyTodoContext.reset();
    m_weekly->setTitle(QString());
    if (!m_weekly->isHidden())
        transitionOverlay(m_weeklyScrim, m_weekly, false, QPointF(0.5, 0.5), 1.0, m_weeklyMotion);
    if (goalAdd)
        m_context->keepKeyboardOn(QStringLiteral("weeklyGoalAdd"), *goalAdd);
}

void DayPlanView::saveWeeklyTodo()
{
    if (!m_weeklyTodoContext || !weeklyRuleHolds(*m_weeklyTodoContext)) {
        m_weekly->focusTitle();
        return;
    }
    if (m_store.weekPlan().createWeekPlanTodo(m_weekly->title(), m_weeklyTodoContext->projectID, m_store.now()))
        closeWeeklyTodoComposer();
    else
        m_weekly->focusTitle();
}

void DayPlanView::clearDrag()
{
    m_draggingTodoID.reset();
    m_dragTarget.reset();
    m_context->refreshCards();
    refreshBoard();
}

QMimeData* DayPlanView::beginDrag(const QUuid& todoID)
{
    if (!isPlanEditable())
        return nullptr;
    m_draggingTodoID = todoID;
    m_dragTarget.reset();
    QPointer<DayPlanView> self(this);
    m_dragCleanup.start([self, todoID] {
        if (self && self->m_draggingTodoID == todoID)
            self->clearDrag();
    });
    auto* data = new QMimeData;
    data->setText(Json::uuidText(todoID));
    QTimer::singleShot(0, m_context, [context = QPointer<DayPlanContextView>(m_context), board = QPointer(m_board)] {
        if (context)
            context->refreshCards();
        if (board)
            board->refresh();
    });
    return data;
}

void DayPlanView::setDragTarget(std::optional<DayPlanDragTarget> target)
{
    if (m_dragTarget == target)
        return;
    m_dragTarget = std::move(target);
    refreshBoard();
}

void DayPlanView::setDraggingTodoID(std::optional<QUuid> todoID)
{
    if (!isPlanEditable() || m_draggingTodoID == todoID)
        return;
    m_draggingTodoID = std::move(todoID);
    refreshBoard();
}

void DayPlanView::performDrop()
{
    const auto dragged = m_draggingTodoID;
    const auto target = m_dragTarget;
    bool ok = false;
    if (isPlanEditable() && dragged && target
        && (target->kind != DayPlanDragTarget::Kind::core || isViewingToday())) {
        const QDateTime now = m_store.now();
        const Calendar cal = m_store.calendar();
        m_reloading = true;
        ok = target->kind == DayPlanDragTarget::Kind::core
            ? m_store.dayPlan().setDayPlanCore(*dragged, m_selectedDate, now, cal)
            : m_store.dayPlan().insertDayPlanTask(*dragged, target->index, m_selectedDate, now, cal);
        m_reloading = false;
    }
    clearDrag();
    if (!ok)
        return;
    m_flashedTodoID = dragged;
    refreshBoard();
    QTimer::singleShot(520, this, [this, id = *dragged] {
        if (m_flashedTodoID == id) {
            m_flashedTodoID.reset();
            refreshBoard();
        }
    });
}

void DayPlanView::layoutOverlays()
{
    const int contextWidth = DayPlanPageRules::contextWidth(width());
    const int boardWidth = width() - contextWidth;
    m_composerScrim->setGeometry(rect());
    m_weeklyScrim->setGeometry(rect());
    const QRect frame
        = DayPlanPageRules::composerFrame(boardWidth, std::max(166, m_quick->sizeHint().height()));
    m_quick->setGeometry(frame);
    const QSize weekly(520, std::max(166, m_weekly->sizeHint().height()));
    m_weekly->setGeometry(
        QRect(QPoint((width() - weekly.width()) / 2, (height() - weekly.height()) / 2), weekly));
}

void DayPlanView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_context->setPanelWidth(DayPlanPageRules::contextWidth(width()));
    layoutOverlays();
}

void DayPlanView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_titleTimer.start();
    refreshHeader();
    handleNavigationRequestIfNeeded();
}

void DayPlanView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_titleTimer.stop();
    // Leaving the page with another day shown gives the store today's plan back, on the next
    // turn: a window closing hides the page among its other children, and the board the
    // reload redraws is being taken down with them.
    if (!event->spontaneous() && !isViewingToday()) {
        QTimer::singleShot(0, &m_store.dayPlan(), [store = &m_store] {
            const QDateTime now = store->now();
            store->dayPlan().reloadDayPlanSelection(now, now, store->calendar());
        });
    }
}

void DayPlanView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_weeklyTodoContext)
            closeWeeklyTodoComposer();
        else if (m_composer.isPresented)
            closeComposer();
        return;
    }
    QWidget::keyPressEvent(event);
}
