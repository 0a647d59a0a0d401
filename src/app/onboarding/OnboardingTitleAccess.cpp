#include "app/onboarding/OnboardingTitleAccess.h"

OnboardingTitleAccess::OnboardingTitleAccess(Source source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    if (m_source.read)
        m_state = stateFor(m_source.read(), false);
    // Capture samples on its own: following what it read notices a grant without sampling again.
    if (m_source.follow && m_source.peek)
        m_source.follow(this, [this] { followReading(); });
}

void OnboardingTitleAccess::followReading()
{
    if (adopt(m_source.peek()))
        Q_EMIT changed();
}

bool OnboardingTitleAccess::adopt(const Reading& reading)
{
    const State state = stateFor(reading, m_asked);
    const bool moved = state != m_state;
    m_state = state;
    // A granted source forgets the request, so a later loss asks afresh.
    if (m_state == State::granted)
        m_asked = false;
    return moved;
}

OnboardingTitleAccess::State OnboardingTitleAccess::stateFor(const Reading& reading, bool asked)
{
    if (reading.session == SettingsPermissions::Session::none)
        return State::unavailable;
    if (!reading.problem)
        return State::granted;
    switch (*reading.problem) {
    case CaptureSessionProblem::noDisplay:
    case CaptureSessionProblem::waylandWindowUnreadable:
        return State::unavailable;
    case CaptureSessionProblem::gnomeExtensionNotEnabled:
        return asked ? State::awaitingLogin : State::notGranted;
    case CaptureSessionProblem::displayUnreachable:
    case CaptureSessionProblem::idleTimeUnreadable:
    case CaptureSessionProblem::waylandCompositorUnreachable:
    case CaptureSessionProblem::kwinScriptUnavailable:
    case CaptureSessionProblem::gnomeExtensionUnreachable:
    case CaptureSessionProblem::waylandWindowSourceStarting:
        return State::notGranted;
    }
    return State::notGranted;
}

bool OnboardingTitleAccess::canOpenSettings() const
{
    return m_source.canOpenSettings && m_source.canOpenSettings() && m_state != State::granted
        && m_state != State::unavailable;
}

void OnboardingTitleAccess::recheck()
{
    adopt(m_source.read ? m_source.read() : Reading {});
    Q_EMIT changed();
}

void OnboardingTitleAccess::request()
{
    recheck();
    if (m_state == State::granted || m_state == State::unavailable)
        return;
    m_asked = true;
    if (m_source.askAgain)
        m_source.askAgain();
    recheck();
}

void OnboardingTitleAccess::openSettingsIfNeeded()
{
    recheck();
    if (canOpenSettings() && m_source.openSettings)
        m_source.openSettings();
}

QString OnboardingTitleAccess::statusText(State state)
{
    switch (state) {
    case State::granted:
        return QStringLiteral("已开启");
    case State::notGranted:
        return QStringLiteral("尚未开启");
    case State::awaitingLogin:
        return QStringLiteral("注销并重新登录后生效");
    case State::unavailable:
        return QStringLiteral("此桌面不提供前台窗口的信息");
    }
    return {};
}

bool OnboardingTitleAccess::showsRequestButton(State state)
{
    return state == State::notGranted;
}
