#pragma once

#include "ui/focus/FocusPresentation.h"

#include <functional>

// The sound chooser's own rule, without widgets. The host owns the selected sound and the Flow
// position; the model keeps whether the Flow stage is open and the position last made audible.
// While not live every change of the position is applied at once; while live it waits for
// "应用调整", and a change abandoned by choosing another sound goes back to the applied one.
//
// The host reports each change of its values (`selectedChanged`, `positionChanged`, `setLive`)
// after it happened, whoever made it; writes made by the model go through `Host`.
class FocusSoundChooserModel {
public:
    struct Host {
        std::function<SoundMode()> selected;
        std::function<void(SoundMode)> setSelected;
        std::function<FlowBoardPosition()> position;
        std::function<void(const FlowBoardPosition&)> setPosition;
        std::function<void()> apply;
    };

    explicit FocusSoundChooserModel(Host host, bool isLive = false);

    // The chooser came on screen.
    void appear();
    void selectedChanged(SoundMode previous, SoundMode current);
    void positionChanged(const FlowBoardPosition& position);
    void setLive(bool isLive);

    bool isLive() const { return m_isLive; }
    bool isFlowExpanded() const { return m_isFlowExpanded; }
    const FlowBoardPosition& appliedPosition() const { return m_appliedPosition; }
    bool hasPendingFlowChange() const;
    // The stage shows while Flow is selected and expanded.
    bool showsStage() const;

    // "应用调整".
    void applyPendingFlowChange();
    // The Flow title row.
    void toggleFlow();
    // A basic sound tile.
    void selectBasicSound(SoundMode sound);

private:
    Host m_host;
    bool m_isLive = false;
    bool m_isFlowExpanded = true;
    FlowBoardPosition m_appliedPosition = FlowBoardPosition::centered();
};
