#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class QDropEvent;
class QMimeData;
class QDragMoveEvent;
class QWidget;

// The project being dragged on the week page, shared by the board and the context panel.
// Drops act on this identifier, never on the payload; only drags this program started count.
class WeekPlanDrag {
public:
    const std::optional<QUuid>& projectID() const { return m_projectID; }
    void clear() { m_projectID.reset(); }
    // Records the project and answers the payload: its upper-case UUID as text.
    QMimeData* begin(const QUuid& projectID);
    // Runs a system drag from `source` until it ends anywhere; the project is then forgotten.
    void exec(QWidget* source, const QUuid& projectID);

    static bool accepts(const QDropEvent* event);
    static QString payload(const QUuid& projectID);

private:
    std::optional<QUuid> m_projectID;
};
