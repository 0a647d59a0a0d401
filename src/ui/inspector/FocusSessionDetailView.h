#pragma once

#include "app/inspector/InspectorStore.h"
#include "core/ProjectedFocusSession.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class AppStore;
class QVBoxLayout;

// The read-only detail of one selected focus session: its length and span, whether it was
// started by hand or recognised, its score and switches, the label distribution and the main
// applications and domains. It follows the store's selected focus projection (the value it
// was given while there is none); its only action is the close button.
class FocusSessionDetailView : public QWidget {
    Q_OBJECT
public:
    FocusSessionDetailView(AppStore& store, ProjectedFocusSession projection, QWidget* parent = nullptr);
    FocusSessionDetailView(InspectorStore& store, ProjectedFocusSession projection, QWidget* parent = nullptr);
    ~FocusSessionDetailView() override;

    void setProjection(ProjectedFocusSession projection);
    ProjectedFocusSession shownProjection() const;
    // The session's end: its own end, or the timeline's `now` while a manual session runs.
    QDateTime sessionEnd(const ProjectedFocusSession& projection) const;

private:
    void rebuild();

    InspectorStore& m_store;
    ProjectedFocusSession m_projection;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
