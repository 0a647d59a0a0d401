#include "ui/focus/FocusView.h"

#include "app/focus/FocusStore.h"
#include "app/preferences/PreferenceStore.h"
#include "app/store/AppStore.h"
#include "core/DefaultTodayData.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppSpacing.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool isRunning(FocusPhase phase) { return phase == FocusPhase::active || phase == FocusPhase::paused; }

} // namespace

FocusView::FocusView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("focus-view"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#focus-view { background: %1; }").arg(AppColor::panel().name()));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_topBar = new FocusTopBar(this);
    page->addWidget(m_topBar);

    m_scroll = DrawerPainting::scrollArea(this, true);
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(AppLayout::gutterContent, AppSpacing::x6, AppLayout::gutterContent, AppSpacing::x6);
    auto* column = new QWidget(content);
    column->setMaximumWidth(1120);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_ready = new ReadyHero(
        ReadyHero::Actions {
            [this](const QString& text) { setIntention(text); },
            [this](FocusDuration d) { m_store.focus().selectFocusDuration(d); },
            [this] { startCurrentFocus(); },
            [this] { m_store.focus().startManualBreak(m_store.now()); },
            [this] { m_store.focus().endManualBreak(m_store.now()); },
        },
        soundHost(), column);
    stack->addWidget(m_ready);

    m_active = new QWidget(column);
    auto* activeColumn = new QVBoxLayout(m_active);
    activeColumn->setContentsMargins(0, 0, 0, 0);
    activeColumn->setSpacing(0);
    m_hero = new FocusHero(
        FocusHero::Actions {
            [this] { m_store.focus().pauseFocus(m_store.now()); },
            [this] { m_store.focus().resumeFocus(m_store.now()); },
            [this] { m_store.focus().endFocus(m_store.now()); },
        },
        [this] { return m_store.now(); }, m_store.calendar(), m_active);
    activeColumn->addWidget(m_hero);
    activeColumn->addSpacing(AppSpacing::x6);
    m_activeChooser = new FocusSoundHierarchy(soundHost(), true, m_active);
    m_activeChooser->setObjectName(QStringLiteral("active-sound-chooser"));
    activeColumn->addWidget(m_activeChooser);
    stack->addWidget(m_active);
    stack->addStretch(1);

    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    DrawerPainting::setScrollContent(m_scroll, content);
    page->addWidget(m_scroll, 1);

    m_lastSound = m_store.focus().focus().selectedSound;
    m_ready->setIntention(intention());
    m_restTick.setInterval(1000);
    connect(&m_restTick, &QTimer::timeout, this, &FocusView::refreshRest);
    connect(&m_store.focus(), &FocusStore::focusChanged, this, &FocusView::refresh);
    connect(&m_store.timeline(), &TimelineStore::todayFlowChanged, this, &FocusView::refresh);
    m_store.userDefaults().observe(intentionKey, this, [this] { m_ready->setIntention(intention()); });
    refresh();
}

FocusSoundChooserModel::Host FocusView::soundHost()
{
    return {
        [this] { return m_store.focus().focus().selectedSound; },
        [this](SoundMode sound) { m_store.focus().selectFocusSound(sound); },
        [this] { return m_position; },
        [this](const FlowBoardPosition& p) { setFlowBoardPosition(p); },
        [this] { applyFlowSoundControl(); },
    };
}

QString FocusView::intention() const { return m_store.userDefaults().stringValue(intentionKey).value_or(QString()); }

void FocusView::setIntention(const QString& text) { m_store.userDefaults().setValue(intentionKey, text); }

void FocusView::setFlowBoardPosition(const FlowBoardPosition& position)
{
    if (position == m_position)
        return;
    m_position = position;
    FocusSoundHierarchy* chooser = m_showsActive.value_or(false) ? m_activeChooser : m_ready->chooser();
    chooser->positionChanged(position);
}

void FocusView::startCurrentFocus()
{
    const FocusViewState& focus = m_store.focus().focus();
    if (focus.selectedScene == FocusScene::rest) {
        const SoundMode kept = focus.selectedSound;
        m_store.focus().selectFocusScene(FocusScene::develop);
        m_store.focus().selectFocusSound(kept);
    }
    const QString trimmed = intention().trimmed();
    std::optional<FocusLaunchContext> context;
    if (!trimmed.isEmpty())
        context = FocusLaunchContext { trimmed, std::nullopt };
    m_store.focus().startFocus(m_store.now(), context);
}

void FocusView::applyFlowSoundControl()
{
    m_store.focus().applyFlowSoundControl(static_cast<float>(m_position.x), static_cast<float>(m_position.y));
}

void FocusView::restoreFlowBoardPosition()
{
    const auto& control = m_store.focus().flowSoundControl();
    m_position = FocusScreenPresentation::restoredPosition(control.x, control.y);
}

void FocusView::refresh()
{
    const FocusViewState& focus = m_store.focus().focus();
    const TodayZedeRiviViewState& flow = m_store.timeline().todayFlow();
    const FocusPhase phase = focus.phase();
    const bool active = isRunning(phase);
    const bool live = phase == FocusPhase::active;
    const Calendar calendar = m_store.calendar();
    m_topBar->setDateTitle(DefaultTodayData::dateTitle(flow.date, calendar, m_store.now()));
    const QStringList names = FocusScreenPresentation::currentActivityNames(flow.activityEvents, flow.now);

    FocusSoundHierarchy* chooser = active ? m_activeChooser : m_ready->chooser();
    const bool outputAvailable = m_store.focus().isFocusSoundOutputAvailable();
    for (FocusSoundHierarchy* each : { m_activeChooser, m_ready->chooser() })
        each->setOutputAvailable(outputAvailable);
    const bool switched = m_showsActive != active;
    QWidget* holder = QApplication::focusWidget();
    const bool readyHeld = switched && active && holder && m_ready->isAncestorOf(holder);
    if (switched) {
        m_showsActive = active;
        // The new side first, so the keyboard the old one leaves has somewhere to go.
        (active ? m_active : static_cast<QWidget*>(m_ready))->setVisible(true);
        restoreFlowBoardPosition();
    }
    if (active) {
        m_hero->setContent({ phase, focus.activeSession,
            FocusScreenPresentation::displayIntention(focus.activeSession, intention()),
            FocusScreenPresentation::activeFocusProject(focus.activeSession, flow.themes), names });
    }
    if (switched) {
        // A start from the ready side leaves the keyboard on 暂停.
        if (readyHeld)
            m_hero->pauseButton()->setFocus(Qt::OtherFocusReason);
        (active ? static_cast<QWidget*>(m_ready) : m_active)->setVisible(false);
    }
    if (!active) {
        m_ready->setContent(FocusScreenPresentation::currentActivityText(names), focus.selectedSound, focus.selectedDuration);
    }
    refreshRest();
    const SoundMode previousSound = m_lastSound;
    m_lastSound = focus.selectedSound;
    if (switched) {
        m_lastLive = live;
        m_activeChooser->model().setLive(live);
        chooser->appear();
        return;
    }
    if (previousSound != focus.selectedSound)
        chooser->selectedChanged(previousSound, focus.selectedSound);
    if (active && live != m_lastLive) {
        m_lastLive = live;
        chooser->setLive(live);
    }
    chooser->refresh();
}

void FocusView::refreshRest()
{
    const QDateTime at = m_store.now();
    auto rest = m_store.focus().manualBreak(at);
    // A rest ended at this very moment is over, though its end still counts as inside it.
    if (rest && rest->endedAt <= at)
        rest.reset();
    m_ready->setRest(rest.has_value(), FocusScreenPresentation::restButtonText(rest, at));
    // The clock ticks only while a rest runs.
    if (rest && !m_restTick.isActive())
        m_restTick.start();
    else if (!rest)
        m_restTick.stop();
}
