#pragma once

#include "app/todos/TodoPanelsPresentation.h"

#include <QWidget>

class AppStore;
class QMenu;
class QScrollArea;

// The later list: open entries in the three buckets, each with a menu that promotes,
// moves, edits or drops it, and the dropped entries in a collapsed group to restore.
class BacklogPanel : public QWidget {
    Q_OBJECT
public:
    explicit BacklogPanel(AppStore& store, QWidget* parent = nullptr);

    QWidget* openEditor(const TodoPanelsPresentation::BacklogEditorTarget& target);
    bool showsDropped() const { return m_showsDropped; }
    void setShowsDropped(bool shows);
    // The menu of an open entry's row, as the row shows it.
    QMenu* rowMenu(const QUuid& itemID) const;
    void rebuildNow();

private:
    void scheduleRebuild();
    QWidget* bucketSection(BacklogBucket bucket, const std::vector<BacklogItem>& items, QWidget* parent);
    QWidget* row(const BacklogItem& item, QWidget* parent);
    QWidget* droppedRow(const BacklogItem& item, QWidget* parent);

    AppStore& m_store;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    bool m_showsDropped = false;
    bool m_rebuildPending = false;
};
