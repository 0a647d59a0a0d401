#pragma once

#include "app/inspector/InspectorStore.h"
#include "app/inspector/TimeBlockInspectorState.h"
#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"
#include "ui/inspector/InspectorFocus.h"
#include "ui/inspector/TimeBlockInspectorPresentation.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppStore;
class InspectorButton;
class InspectorTextEditor;
class QLabel;
class QVBoxLayout;

// The inspector of one selected time block: header, Description/Project/Label, the user's
// note, the state line, the review actions, merge and split, and the evidence tabs. Every
// control calls one store operation with the block value the view was built from. The view
// follows the store: it shows the store's selected block (the value it was given while that
// is gone) and keeps its drafts and loaded evidence in its TimeBlockInspectorState.
// A change rebuilds only the sections whose content changed (each keeps the inputs it was
// built from); the header's times follow in place, and the keyboard stays on its control or,
// when that went, on the equivalent or the next control of the inspector.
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

    // Where the keyboard stands in the view, or, while it waits on the control that took over
    // from one that went (接受 after the accept), where it stood: what a view of the next block
    // gives the keyboard to.
    std::optional<InspectorFocus::Path> keyboardPath() const;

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
    // Swaps `old` for `replacement` in `layout`, carrying the keyboard over when it was in `old`.
    void swapKeepingFocus(QLayout* layout, QWidget* old, QWidget* replacement, const QString& section);
    void updateHeaderTimes(const TimeBlock& block);

    // The inputs each section was built from: equal inputs keep the section as it is.
    struct HeaderKey {
        QColor color;
        TimeBlockState state;
        friend bool operator==(const HeaderKey&, const HeaderKey&) = default;
    };
    struct NoteKey {
        QUuid blockID;
        std::optional<QString> note;
        friend bool operator==(const NoteKey&, const NoteKey&) = default;
    };
    struct ActionsKey {
        QUuid blockID;
        bool pending = false;
        bool regeneration = false;
        bool loading = false;
        std::vector<TimeBlockReviewPresentation::ActionButton> row;
        friend bool operator==(const ActionsKey&, const ActionsKey&) = default;
    };
    struct StructureKey {
        QUuid blockID;
        bool shows = false;
        bool previous = false;
        bool next = false;
        bool splitAvailable = false;
        bool splitChecking = false;
        friend bool operator==(const StructureKey&, const StructureKey&) = default;
    };
    // A projection of the same rows (a live block's durations grew) is taken in place.
    struct EvidenceKey {
        QUuid blockID;
        bool loaded = false;
        QString tab;
        TimeBlockVisualEvidenceEmptyState visual;
        std::optional<Calendar> calendar;
        bool allowsEditing = true;
        friend bool operator==(const EvidenceKey&, const EvidenceKey&) = default;
    };
    struct ControlRowKey {
        QUuid blockID;
        std::optional<Theme> theme;
        std::optional<TimeBlockProjectAllocation> secondary;
        TimeBlockLabel label = TimeBlockLabel::unclear;
        std::vector<Theme> themes;
        bool pending = false;
        QString primaryName;
        QString secondaryName;
        double fraction = 1.0;
        TimeBlockLabel draftLabel = TimeBlockLabel::unclear;
        std::optional<QUuid> hinted;
        friend bool operator==(const ControlRowKey&, const ControlRowKey&) = default;
    };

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
    std::optional<ControlRowKey> m_controlRowKey;
    std::optional<InspectorFocus::Path> m_lostFocusPath;
    QPointer<QWidget> m_lostFocusStandIn;
    std::optional<HeaderKey> m_headerKey;
    QPointer<QLabel> m_spanLabel;
    QPointer<QLabel> m_durationLabel;
    std::optional<NoteKey> m_noteKey;
    std::optional<TimeBlockReviewPresentation::StateFeedback> m_feedbackKey;
    std::optional<ActionsKey> m_actionsKey;
    std::optional<StructureKey> m_structureKey;
    std::optional<EvidenceKey> m_evidenceKey;
    QPointer<QWidget> m_recommendationProgress;
    std::optional<QUuid> m_evidenceShownFor; // the block whose loaded rows are on screen
    bool m_rebuilding = false;
};
