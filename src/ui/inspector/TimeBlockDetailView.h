#pragma once

#include "app/inspector/InspectorStore.h"
#include "app/inspector/TimeBlockInspectorState.h"
#include "core/TimeBlock.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppStore;
class InspectorButton;
class InspectorTextEditor;
class QVBoxLayout;

// The inspector of one selected time block: header, Description/Project/Label, the user's
// note, the state line, the review actions, merge and split, and the evidence tabs. Every
// control calls one store operation with the block value the view was built from. The view
// follows the store: it shows the store's selected block (the value it was given while that
// is gone) and keeps its drafts and loaded evidence in its TimeBlockInspectorState.
class TimeBlockDetailView : public QWidget {
    Q_OBJECT
public:
    // The application's form: reads and calls the central store, with the store's
    // long-lived inspector state (AppStoreInspectorSession).
    TimeBlockDetailView(AppStore& store, const TimeBlock& block, QWidget* parent = nullptr);
    // With a state of its own, for any InspectorStore.
    TimeBlockDetailView(InspectorStore& store, const TimeBlock& block, QWidget* parent = nullptr);
    ~TimeBlockDetailView() override;

    // False makes the editing sections inert; the header, the close button and the
    // evidence tabs stay usable.
    void setAllowsEditing(bool allowsEditing);
    bool allowsEditing() const { return m_allowsEditing; }
    // The value shown while the store has no selected block of this identifier.
    void setBlock(const TimeBlock& block);
    // The block the view shows now.
    TimeBlock shownBlock() const;

    TimeBlockInspectorState& state() { return *m_state; }
    InspectorStore& store() { return m_store; }

    // The named sections, for hosts and tests.
    QWidget* section(const QString& name) const;

    // Saves the Description draft; accepts the pending suggestion (Ctrl+Return).
    void commitDescription();
    bool acceptPendingSuggestion();

private:
    TimeBlockDetailView(InspectorStore& store, TimeBlockInspectorState* sharedState, const TimeBlock& block,
        QWidget* parent);
    void rebuild();
    void rebuildSemanticFields(const TimeBlock& block);
    void updateSettledButtons(const TimeBlock& block);
    QString generatedDescription(const TimeBlock& block) const;
    QWidget* header(const TimeBlock& block);
    QWidget* userNote(const TimeBlock& block);
    QWidget* stateFeedback(const TimeBlock& block);
    QWidget* detailActions(const TimeBlock& block);
    QWidget* structuralActions(const TimeBlock& block);
    QWidget* evidence(const TimeBlock& block);
    QWidget* settledFields(const TimeBlock& block);
    QWidget* pendingFields(const TimeBlock& block, const TimeBlockSuggestion& suggestion);
    QWidget* projectAndLabelRow(const TimeBlock& block, bool pending);
    void replaceSection(const QString& name, QWidget* replacement);

    InspectorStore& m_store;
    std::unique_ptr<TimeBlockInspectorState> m_ownedState;
    TimeBlockInspectorState* m_state = nullptr;
    TimeBlock m_block;
    bool m_allowsEditing = true;
    QVBoxLayout* m_layout = nullptr;
    QHash<QString, QPointer<QWidget>> m_sections;

    // The semantic section is kept while its form stays, so typing is never interrupted.
    QString m_semanticForm;
    QPointer<InspectorTextEditor> m_descriptionEditor;
    QPointer<QWidget> m_settledButtons;
    // The description the settled editor was last filled from: a change of it from outside (an
    // answer, a review) refills an editor the user had not touched.
    QString m_settledGenerated;
    QPointer<InspectorTextEditor> m_suggestionEditor;
    std::optional<TimeBlockSuggestion> m_editorSuggestion;
    QPointer<QWidget> m_controlRow;
    QString m_controlRowKey;
    QPointer<QWidget> m_recommendationProgress;
    std::optional<QUuid> m_evidenceShownFor; // the block whose loaded rows are on screen
    bool m_rebuilding = false;
};
