#include "ui/todos/BacklogEditorSheet.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/StoreContext.h"
#include "app/timeline/TimelineStore.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/todos/TodoControls.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace P = TodoPanelsPresentation;

BacklogEditorSheet::BacklogEditorSheet(DayPlanStore& dayPlan, TimelineStore& timeline, P::BacklogEditorTarget target, QWidget* parent)
    : QWidget(parent)
    , m_dayPlan(dayPlan)
    , m_timeline(timeline)
    , m_target(std::move(target))
{
    setObjectName(QStringLiteral("backlogEditorSheet"));
    const auto& item = m_target.item;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new TodoEditorSheetFrame(item ? QStringLiteral("候选标题") : QStringLiteral("写下候选"), this);
    outer->addWidget(m_frame);
    if (item) {
        m_frame->titleField()->setText(item->title);
        m_frame->noteField()->setText(item->note.value_or(QString()));
    }
    const QString saveName = item ? QStringLiteral("保存") : QStringLiteral("添加");
    m_frame->saveButton()->setToolTip(saveName);
    m_frame->saveButton()->setAccessibleName(saveName);
    m_project = new ThemeProjectPicker(m_timeline, item ? item->projectID : std::nullopt, m_frame);
    m_bucket = new BacklogBucketButton(item ? item->bucket : BacklogBucket::someday, m_frame);
    m_frame->pickers()->addWidget(m_project);
    m_frame->pickers()->addWidget(m_bucket);
    const auto enable = [this] { m_frame->saveButton()->setEnabled(P::hasTitle(m_frame->titleField()->text())); };
    connect(m_frame->titleField(), &QLineEdit::textChanged, this, enable);
    enable();
    connect(m_frame, &TodoEditorSheetFrame::saveRequested, this, &BacklogEditorSheet::save);
    connect(m_frame, &TodoEditorSheetFrame::cancelRequested, this, &BacklogEditorSheet::close);
    m_frame->focusTitleSoon();
}

bool BacklogEditorSheet::save()
{
    // One key press can reach the title and the sheet: a closed sheet saves nothing more.
    if (const WindowSheetHost* host = WindowSheetHost::hostFor(this); host && host->isHidden())
        return false;
    const QDateTime now = m_timeline.context().now();
    const QString title = m_frame->titleField()->text();
    const QString note = m_frame->noteField()->text();
    // An edit emptied of its title changes nothing (the store keeps the old one): it closes.
    if (m_target.item && !P::hasTitle(title)) {
        close();
        return true;
    }
    const bool taken = m_target.item
        ? m_dayPlan.updateBacklogItem(m_target.item->id, title, note, m_project->projectID(), m_bucket->bucket(), now)
        : m_dayPlan.createBacklogItem(title, note, m_project->projectID(), m_bucket->bucket(), now).has_value();
    if (!taken) {
        m_frame->titleField()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    close();
    return true;
}

void BacklogEditorSheet::close() { WindowSheetHost::dismiss(this); }
