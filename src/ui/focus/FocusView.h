#pragma once

#include "ui/focus/FocusHeroes.h"

#include <QTimer>
#include <QWidget>

class AppStore;
class QScrollArea;

// The page of the `focus` section: the top bar over a scrolling column that shows the ready
// hero before and after a session and the focus hero with the sound chooser while one runs or
// is paused. It owns only the intention (the preference "focus.currentIntention", shared with
// the top panel) and the Flow pad's point; every action is one call of the store.
class FocusView : public QWidget {
    Q_OBJECT
public:
    static inline const QString intentionKey = QStringLiteral("focus.currentIntention");

    explicit FocusView(AppStore& store, QWidget* parent = nullptr);

    QString intention() const;
    const FlowBoardPosition& flowBoardPosition() const { return m_position; }
    // Writes the pad's point; the chooser on screen hears the change.
    void setFlowBoardPosition(const FlowBoardPosition& position);

    void startCurrentFocus();
    void applyFlowSoundControl();
    void restoreFlowBoardPosition();

    FocusTopBar* topBar() const { return m_topBar; }
    ReadyHero* readyHero() const { return m_ready; }
    FocusHero* focusHero() const { return m_hero; }
    FocusSoundHierarchy* activeChooser() const { return m_activeChooser; }
    QWidget* activeContent() const { return m_active; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Re-reads the store (each publish calls it).
    void refresh();
    // The rest button's text and action; ticks each second while a rest runs.
    void refreshRest();
    const QTimer& restTick() const { return m_restTick; }

private:
    FocusSoundChooserModel::Host soundHost();
    void setIntention(const QString& text);

    AppStore& m_store;
    FlowBoardPosition m_position = FlowBoardPosition::centered();
    FocusTopBar* m_topBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReadyHero* m_ready = nullptr;
    QWidget* m_active = nullptr;
    FocusHero* m_hero = nullptr;
    FocusSoundHierarchy* m_activeChooser = nullptr;
    std::optional<bool> m_showsActive;
    SoundMode m_lastSound = SoundMode::focus;
    bool m_lastLive = false;
    QTimer m_restTick;
};
