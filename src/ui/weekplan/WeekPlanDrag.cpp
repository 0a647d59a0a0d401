#include "ui/weekplan/WeekPlanDrag.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

QString WeekPlanDrag::payload(const QUuid& projectID)
{
    return projectID.toString(QUuid::WithoutBraces).toUpper();
}

QMimeData* WeekPlanDrag::begin(const QUuid& projectID)
{
    m_projectID = projectID;
    auto* data = new QMimeData;
    data->setText(payload(projectID));
    return data;
}

void WeekPlanDrag::exec(QWidget* source, const QUuid& projectID)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(begin(projectID));
    drag->setPixmap(source->grab());
    drag->setHotSpot(QPoint(source->width() / 2, source->height() / 2));
    drag->exec(Qt::MoveAction);
    clear();
}

bool WeekPlanDrag::accepts(const QDropEvent* event)
{
    return event->source() && event->mimeData() && event->mimeData()->hasText();
}
