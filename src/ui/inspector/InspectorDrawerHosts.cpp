#include "ui/inspector/InspectorDrawerHosts.h"

#include "ui/drawer/DetailDrawerView.h"
#include "ui/inspector/FocusSessionDetailView.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/inspector/TimeBlockDetailView.h"

namespace InspectorDrawerHosts {

void install()
{
    auto& hosts = DetailDrawerView::defaultHosts();
    // The inspector keeps its state with the store (AppStoreInspectorSession).
    hosts.blockDetail = [](AppStore& store, const TimeBlock& block, bool allowsEditing, QWidget* parent) -> QWidget* {
        auto* view = new TimeBlockDetailView(store, block, parent);
        view->setAllowsEditing(allowsEditing);
        return view;
    };
    hosts.batchDetail = [](AppStore& store, const std::vector<TimeBlock>& blocks, QWidget* parent) -> QWidget* {
        return new TimeBlockBatchDetailView(store, blocks, parent);
    };
    hosts.focusDetail
        = [](AppStore& store, const FocusTimelineSession& session, const QDateTime&, QWidget* parent) -> QWidget* {
        // The view follows the store's selected focus projection; this is its first value.
        auto projection = ProjectedFocusSession::fromInferenceEvidence(session)
                              .value_or(ProjectedFocusSession { session, 0, 0, {}, {}, {} });
        return new FocusSessionDetailView(store, std::move(projection), parent);
    };
    // A changed value of the shown block is taken in place, so typing and open pickers stay.
    hosts.updateBlockDetail = [](QWidget* widget, const TimeBlock& block) {
        auto* view = qobject_cast<TimeBlockDetailView*>(widget);
        if (!view)
            return false;
        view->setBlock(block);
        return true;
    };
}

} // namespace InspectorDrawerHosts
