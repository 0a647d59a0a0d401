#include "app/inspector/AppStoreInspectorSession.h"

#include "app/store/AppStore.h"

AppStoreInspectorSession& AppStoreInspectorSession::of(AppStore& store)
{
    if (auto* existing = store.findChild<AppStoreInspectorSession*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AppStoreInspectorSession(store);
}

AppStoreInspectorSession::AppStoreInspectorSession(AppStore& store)
    : QObject(&store)
    , m_bridge(store)
    , m_state(m_bridge)
{
    m_state.refresh();
}
