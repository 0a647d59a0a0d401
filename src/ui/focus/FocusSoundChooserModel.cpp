#include "ui/focus/FocusSoundChooserModel.h"

FocusSoundChooserModel::FocusSoundChooserModel(Host host, bool isLive)
    : m_host(std::move(host))
    , m_isLive(isLive)
{
}

void FocusSoundChooserModel::appear()
{
    m_appliedPosition = m_host.position();
    m_isFlowExpanded = m_host.selected() == SoundMode::flow;
}

void FocusSoundChooserModel::selectedChanged(SoundMode previous, SoundMode current)
{
    if (current == SoundMode::flow) {
        m_appliedPosition = m_host.position();
        m_isFlowExpanded = true;
        return;
    }
    if (previous == SoundMode::flow && m_isLive && !(m_host.position() == m_appliedPosition))
        m_host.setPosition(m_appliedPosition);
    m_isFlowExpanded = false;
}

void FocusSoundChooserModel::positionChanged(const FlowBoardPosition& position)
{
    if (m_host.selected() != SoundMode::flow || m_isLive)
        return;
    m_host.apply();
    m_appliedPosition = position;
}

void FocusSoundChooserModel::setLive(bool isLive)
{
    if (isLive == m_isLive)
        return;
    m_isLive = isLive;
    if (isLive) {
        m_appliedPosition = m_host.position();
    } else if (m_host.selected() == SoundMode::flow) {
        m_host.apply();
        m_appliedPosition = m_host.position();
    }
}

bool FocusSoundChooserModel::hasPendingFlowChange() const
{
    return m_isLive && !(m_host.position() == m_appliedPosition);
}

bool FocusSoundChooserModel::showsStage() const
{
    return m_host.selected() == SoundMode::flow && m_isFlowExpanded;
}

void FocusSoundChooserModel::applyPendingFlowChange()
{
    m_host.apply();
    m_appliedPosition = m_host.position();
}

void FocusSoundChooserModel::toggleFlow()
{
    if (m_host.selected() == SoundMode::flow) {
        m_isFlowExpanded = !m_isFlowExpanded;
        return;
    }
    m_host.setSelected(SoundMode::flow);
    m_isFlowExpanded = true;
}

void FocusSoundChooserModel::selectBasicSound(SoundMode sound)
{
    if (hasPendingFlowChange())
        m_host.setPosition(m_appliedPosition);
    m_host.setSelected(sound);
}
