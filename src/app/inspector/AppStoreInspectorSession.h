#pragma once

#include "app/inspector/AppStoreInspectorBridge.h"
#include "app/inspector/TimeBlockInspectorState.h"

#include <QObject>

class AppStore;

// The inspector's state for the application's store, kept for as long as the store lives:
// a host may rebuild the inspector's views as often as it likes (on every edit of the
// block, say) without losing the loaded evidence, the running loaders or the drafts,
// which reset only when the selection changes.
class AppStoreInspectorSession : public QObject {
    Q_OBJECT
public:
    // The store's session, created as a child of the store on first use. Main thread.
    static AppStoreInspectorSession& of(AppStore& store);

    AppStoreInspectorBridge& bridge() { return m_bridge; }
    TimeBlockInspectorState& state() { return m_state; }

private:
    explicit AppStoreInspectorSession(AppStore& store);

    AppStoreInspectorBridge m_bridge;
    TimeBlockInspectorState m_state;
};
