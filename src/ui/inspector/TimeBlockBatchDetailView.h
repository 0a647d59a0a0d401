#pragma once

#include "app/inspector/InspectorStore.h"
#include "core/TimeBlock.h"

#include <QWidget>

#include <memory>
#include <vector>

class AppStore;
class QVBoxLayout;

// The detail of two or more selected blocks: the list, one project for all of them, the
// batch regeneration of their descriptions, and accept, reject and merge of the selection.
// It follows the store's selected blocks (the list it was given while the store has fewer
// than two); every action calls one store operation.
class TimeBlockBatchDetailView : public QWidget {
    Q_OBJECT
public:
    TimeBlockBatchDetailView(AppStore& store, std::vector<TimeBlock> blocks, QWidget* parent = nullptr);
    TimeBlockBatchDetailView(InspectorStore& store, std::vector<TimeBlock> blocks, QWidget* parent = nullptr);
    ~TimeBlockBatchDetailView() override;

    void setBlocks(std::vector<TimeBlock> blocks);
    std::vector<TimeBlock> shownBlocks() const;

private:
    void rebuild();
    QWidget* selectionRow(const TimeBlock& block);

    InspectorStore& m_store;
    std::vector<TimeBlock> m_blocks;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
