#include "ui/todos/HabitEditorSheet.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/StoreContext.h"
#include "app/timeline/TimelineStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/todos/TodoControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace P = TodoPanelsPresentation;

namespace {

// A segment or a weekday toggle: track at rest, selected while checked.
ShellButton* toggleButton(const QString& title, int pixelSize, QWidget* parent)
{
    ShellButton::Look look;
    look.foreground = AppColor::textSecondary();
    look.font = DrawerPainting::font(pixelSize, QFont::Medium);
    look.fill = AppColor::controlTrack();
    look.fillPressed = AppColor::controlPressed();
    look.radius = 6;
    look.fixedHeight = 28;
    look.paddingLeft = look.paddingRight = 6;
    auto* button = new ShellButton(title, QString(), look, parent);
    button->setCheckable(true);
    button->setAccessibleName(title);
    return button;
}

void showChecked(ShellButton* button)
{
    ShellButton::Look look = button->look();
    const bool on = button->isChecked();
    look.fill = on ? AppColor::controlEmphasized() : AppColor::controlTrack();
    look.foreground = on ? AppColor::textPrimary() : AppColor::textSecondary();
    button->setLook(look);
}

} // namespace

HabitEditorSheet::HabitEditorSheet(DayPlanStore& dayPlan, TimelineStore& timeline, P::HabitEditorTarget target, QWidget* parent)
    : QWidget(parent)
    , m_dayPlan(dayPlan)
    , m_timeline(timeline)
    , m_target(std::move(target))
{
    setObjectName(QStringLiteral("habitEditorSheet"));
    const auto& definition = m_target.definition;
    if (definition && definition->schedule.kind == ActionTodoRecurrenceSchedule::Kind::weekdays) {
        m_usesSelectedWeekdays = true;
        m_weekdays = definition->schedule.weekdays;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new TodoEditorSheetFrame(definition ? QStringLiteral("习惯标题") : QStringLiteral("写下习惯"), this);
    outer->addWidget(m_frame);
    if (definition) {
        m_frame->titleField()->setText(definition->title);
        m_frame->noteField()->setText(definition->note.value_or(QString()));
    }

    auto* repeatBox = new QWidget(m_frame);
    auto* repeat = new QHBoxLayout(repeatBox);
    repeat->setContentsMargins(0, AppSpacing::x4, 0, 0);
    repeat->setSpacing(AppSpacing::x3);
    repeat->addWidget(
        DrawerPainting::label(QStringLiteral("重复"), AppUIFontSize::meta, QFont::Medium, AppColor::textMuted(), repeatBox));
    auto* segments = new QWidget(repeatBox);
    segments->setFixedWidth(188);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(2);
    auto* daily = toggleButton(QStringLiteral("每天"), AppUIFontSize::meta, segments);
    auto* byWeekday = toggleButton(QStringLiteral("按星期"), AppUIFontSize::meta, segments);
    daily->setObjectName(QStringLiteral("scheduleDaily"));
    byWeekday->setObjectName(QStringLiteral("scheduleWeekdays"));
    segmentRow->addWidget(daily, 1);
    segmentRow->addWidget(byWeekday, 1);
    m_daily = daily;
    m_byWeekday = byWeekday;
    repeat->addWidget(segments);
    repeat->addStretch(1);
    m_frame->middle()->addWidget(repeatBox);
    connect(daily, &QAbstractButton::clicked, this, [this] { setUsesSelectedWeekdays(false); });
    connect(byWeekday, &QAbstractButton::clicked, this, [this] { setUsesSelectedWeekdays(true); });

    m_weekdayRow = new QWidget(m_frame);
    auto* days = new QHBoxLayout(m_weekdayRow);
    days->setContentsMargins(0, AppSpacing::x3, 0, 0);
    days->setSpacing(AppSpacing::x2);
    for (int weekday : P::weekdaysMondayFirst) {
        auto* button = toggleButton(P::weekdayShortName(weekday), AppUIFontSize::micro, m_weekdayRow);
        button->setToolTip(P::weekdayName(weekday));
        button->setAccessibleName(P::weekdayName(weekday));
        button->setProperty("weekday", weekday);
        connect(button, &QAbstractButton::toggled, this, [this, weekday](bool on) { setWeekday(weekday, on); });
        days->addWidget(button, 1);
        m_weekdayButtons.push_back(button);
    }
    m_frame->middle()->addWidget(m_weekdayRow);

    m_project = new ThemeProjectPicker(m_timeline, definition ? definition->projectID : std::nullopt, m_frame);
    m_frame->pickers()->addWidget(m_project);
    if (definition) {
        ShellButton* end
            = TodoButtons::text(QStringLiteral("结束重复"), AppUIFontSize::meta, QFont::Medium, AppColor::danger(), m_frame);
        end->setObjectName(QStringLiteral("endHabit"));
        end->setToolTip(QStringLiteral("结束这个习惯"));
        end->setAccessibleName(QStringLiteral("结束重复"));
        connect(end, &QAbstractButton::clicked, this, &HabitEditorSheet::confirmEnding);
        m_frame->addTrailing(end);
    }
    connect(m_frame->titleField(), &QLineEdit::textChanged, this, &HabitEditorSheet::refresh);
    connect(m_frame, &TodoEditorSheetFrame::saveRequested, this, &HabitEditorSheet::save);
    connect(m_frame, &TodoEditorSheetFrame::cancelRequested, this, &HabitEditorSheet::close);
    refresh();
    m_frame->focusTitleSoon();
}

QAbstractButton* HabitEditorSheet::weekdayButton(int weekday) const
{
    for (QAbstractButton* button : m_weekdayButtons) {
        if (button->property("weekday").toInt() == weekday)
            return button;
    }
    return nullptr;
}

void HabitEditorSheet::setUsesSelectedWeekdays(bool uses)
{
    m_usesSelectedWeekdays = uses;
    refresh();
}

void HabitEditorSheet::setWeekday(int weekday, bool chosen)
{
    if (chosen)
        m_weekdays.insert(weekday);
    else
        m_weekdays.erase(weekday);
    refresh();
}

bool HabitEditorSheet::canSave() const
{
    return P::canSaveHabit(m_frame->titleField()->text(), m_usesSelectedWeekdays, m_weekdays);
}

void HabitEditorSheet::refresh()
{
    m_daily->setChecked(!m_usesSelectedWeekdays);
    m_byWeekday->setChecked(m_usesSelectedWeekdays);
    showChecked(static_cast<ShellButton*>(m_daily));
    showChecked(static_cast<ShellButton*>(m_byWeekday));
    m_weekdayRow->setVisible(m_usesSelectedWeekdays);
    for (QAbstractButton* button : m_weekdayButtons) {
        const QSignalBlocker quiet(button);
        button->setChecked(m_weekdays.contains(button->property("weekday").toInt()));
        showChecked(static_cast<ShellButton*>(button));
    }
    m_frame->saveButton()->setEnabled(canSave());
    adjustSize();
    if (WindowSheetHost* host = WindowSheetHost::hostFor(this))
        host->update();
}

bool HabitEditorSheet::save()
{
    // One key press can reach the title and the sheet: a closed sheet saves nothing more.
    if (const WindowSheetHost* host = WindowSheetHost::hostFor(this); host && host->isHidden())
        return false;
    if (!canSave())
        return false;
    const QDateTime now = m_timeline.context().now();
    const Calendar calendar = m_timeline.context().calendar();
    const QString title = m_frame->titleField()->text();
    const QString note = m_frame->noteField()->text();
    const auto schedule = P::habitSchedule(m_usesSelectedWeekdays, m_weekdays);
    const bool taken = m_target.definition
        ? m_dayPlan.updateActionTodoRecurrence(
              m_target.definition->id, title, note, m_project->projectID(), schedule, now, calendar)
        : m_dayPlan.createActionTodoRecurrence(title, note, m_project->projectID(), schedule, now, calendar).has_value();
    if (!taken) {
        m_frame->titleField()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    close();
    return true;
}

void HabitEditorSheet::confirmEnding()
{
    if (!m_target.definition)
        return;
    TodoSheets::confirm(this, QStringLiteral("结束这个习惯？"), QStringLiteral("已有记录会保留，之后不再生成 Todo。"),
        QStringLiteral("结束重复"), [this] { endHabit(); });
}

bool HabitEditorSheet::endHabit()
{
    if (!m_target.definition)
        return false;
    const QDateTime now = m_timeline.context().now();
    if (!m_dayPlan.endActionTodoRecurrence(
            m_target.definition->id, ActionFeedbackCalendar::dayKey(now, m_timeline.context().calendar()), now))
        return false;
    close();
    return true;
}

void HabitEditorSheet::close() { WindowSheetHost::dismiss(this); }
