#include "platform/linux/wayland/GnomeShellExtensionSource.h"

#include "platform/linux/wayland/GnomeShellExtensionInstaller.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcGnomeCapture, "com.rostelm.keltari.capture.gnome")

namespace {

const QString shellService = QStringLiteral("org.gnome.Shell");
const QString shellPath = QStringLiteral("/org/gnome/Shell");
const QString extensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
constexpr int answerTimeoutMs = 5000;
// The Shell's extension state for one that runs (ENABLED before 45, ACTIVE since).
constexpr double runningState = 1.0;
// It failed in the Shell, or does not list the running Shell's version.
constexpr double errorState = 3.0;
constexpr double outOfDateState = 4.0;

QString uuid() { return QString::fromLatin1(GnomeShellExtensionBundle::uuid); }

QVariant unwrapped(QVariant value)
{
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<double> extensionState(const QVariant& argument)
{
    QVariantMap info;
    if (argument.canConvert<QDBusArgument>())
        info = qdbus_cast<QVariantMap>(argument.value<QDBusArgument>());
    else
        info = argument.toMap();
    const QVariant state = unwrapped(info.value(QStringLiteral("state")));
    bool ok = false;
    const double number = state.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

GnomeShellExtensionSource::GnomeShellExtensionSource(
    QDBusConnection bus, QString dataHome, QProcessEnvironment helperEnvironment, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_dataHome(std::move(dataHome))
    , m_helperEnvironment(std::move(helperEnvironment))
{
    m_watcher = new QDBusServiceWatcher(shellService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        &GnomeShellExtensionSource::shellOwnerChanged);
    // From any sender: the sender is checked against the Shell's owner on arrival.
    m_bus.connect(QString(), QLatin1String(objectPath), QLatin1String(interfaceName),
        QStringLiteral("Changed"), this, SLOT(changedSignal(QDBusMessage)));
    m_bus.connect(QString(), shellPath, extensionsInterface, QStringLiteral("ExtensionStateChanged"), this,
        SLOT(extensionStateChanged(QDBusMessage)));
    askOwner();
}

GnomeShellExtensionSource::~GnomeShellExtensionSource()
{
    m_bus.disconnect(QString(), QLatin1String(objectPath), QLatin1String(interfaceName),
        QStringLiteral("Changed"), this, SLOT(changedSignal(QDBusMessage)));
    m_bus.disconnect(QString(), shellPath, extensionsInterface, QStringLiteral("ExtensionStateChanged"), this,
        SLOT(extensionStateChanged(QDBusMessage)));
}

void GnomeShellExtensionSource::refresh(WaylandClock::time_point now)
{
    // Nothing to ask of a Shell too old for the extension until another one starts.
    if (m_owner.current().isEmpty() || m_pending > 0 || m_state == State::unsupported)
        return;
    if (!m_nextAttempt) {
        m_nextAttempt = now + (m_state == State::live ? checkInterval : retryInterval);
        return;
    }
    if (now < *m_nextAttempt)
        return;
    m_nextAttempt.reset();
    if (!m_installed)
        askVersion();
    else if (m_state == State::live)
        askFocus();
    else
        askExtensionInfo();
}

std::optional<CaptureSessionProblem> GnomeShellExtensionSource::problem() const
{
    if (!m_bus.isConnected())
        return CaptureSessionProblem::gnomeExtensionUnreachable;
    switch (m_state) {
    case State::live:
        return std::nullopt;
    case State::notEnabled:
        return CaptureSessionProblem::gnomeExtensionNotEnabled;
    case State::unsupported:
        return CaptureSessionProblem::waylandWindowUnreadable;
    case State::waiting:
        // Until the first answer nothing is known: record nothing rather than no window.
        return CaptureSessionProblem::waylandWindowSourceStarting;
    case State::shellAbsent:
    case State::unreachable:
        break;
    }
    return CaptureSessionProblem::gnomeExtensionUnreachable;
}

std::optional<WaylandFrontWindow> GnomeShellExtensionSource::frontWindow() const
{
    if (m_state != State::live || !m_report || !m_bus.isConnected())
        return std::nullopt;
    return m_report->frontWindow();
}

QDBusPendingCallWatcher* GnomeShellExtensionSource::send(
    const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    // To the unique name: an answer then comes from the Shell that was asked.
    QDBusMessage call = QDBusMessage::createMethodCall(m_owner.current(), path, interface, method);
    call.setArguments(arguments);
    return new QDBusPendingCallWatcher(m_bus.asyncCall(call, answerTimeoutMs), this);
}

void GnomeShellExtensionSource::tracked(
    QDBusPendingCallWatcher* watcher, std::function<void(const QDBusMessage&)> onReply)
{
    ++m_pending;
    const quint64 generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, generation, onReply = std::move(onReply)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            if (generation != m_generation)
                return;
            --m_pending;
            try {
                onReply(finished->reply());
            } catch (...) {
                qCWarning(lcGnomeCapture, "an answer of the GNOME Shell could not be read");
                lose(State::unreachable);
            }
        });
}

void GnomeShellExtensionSource::askOwner()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetNameOwner"));
    call.setArguments({ shellService });
    tracked(new QDBusPendingCallWatcher(m_bus.asyncCall(call, answerTimeoutMs), this),
        [this](const QDBusMessage& reply) {
            if (!m_owner.current().isEmpty())
                return;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                && !reply.arguments().constFirst().toString().isEmpty())
                connectTo(reply.arguments().constFirst().toString());
            else
                lose(State::shellAbsent);
        });
}

void GnomeShellExtensionSource::shellOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    if (newOwner.isEmpty()) {
        if (!m_owner.current().isEmpty())
            qCInfo(lcGnomeCapture, "the GNOME Shell left the session bus");
        m_owner.set({});
        ++m_generation;
        m_pending = 0;
        lose(State::shellAbsent);
        return;
    }
    connectTo(newOwner);
}

void GnomeShellExtensionSource::connectTo(const QString& owner)
{
    if (owner == m_owner.current())
        return;
    m_owner.set(owner);
    ++m_generation;
    m_pending = 0;
    m_installed = false;
    m_enableAsked = false;
    lose(State::waiting);
    askVersion();
}

void GnomeShellExtensionSource::askVersion()
{
    tracked(send(shellPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                { shellService, QStringLiteral("ShellVersion") }),
        [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                notAnswering();
                return;
            }
            if (!installFor(unwrapped(reply.arguments().constFirst()).toString())) {
                lose(State::unsupported);
                return;
            }
            askExtensionInfo();
        });
}

bool GnomeShellExtensionSource::installFor(const QString& shellVersion)
{
    m_installed = true;
    const std::optional<int> major = GnomeShellExtensionBundle::shellMajor(shellVersion);
    const std::optional<GnomeShellExtensionBundle> bundle
        = major ? GnomeShellExtensionBundle::forShell(*major) : std::nullopt;
    if (!bundle) {
        m_installError = QStringLiteral("no extension for GNOME Shell %1").arg(shellVersion.left(32));
        qCWarning(lcGnomeCapture, "%s", qPrintable(m_installError));
        return false;
    }
    const GnomeShellExtensionInstaller::Result result
        = GnomeShellExtensionInstaller::install(m_dataHome, *bundle);
    m_installError = result.error;
    if (!result.outcome)
        qCWarning(
            lcGnomeCapture, "the GNOME Shell extension cannot be installed: %s", qPrintable(result.error));
    else if (*result.outcome != GnomeShellExtensionInstaller::Outcome::upToDate)
        qCInfo(lcGnomeCapture, "the GNOME Shell extension was %s for Shell %d",
            *result.outcome == GnomeShellExtensionInstaller::Outcome::installed ? "installed" : "updated",
            *major);
    return true;
}

void GnomeShellExtensionSource::askExtensionInfo()
{
    tracked(send(shellPath, extensionsInterface, QStringLiteral("GetExtensionInfo"), { uuid() }),
        [this](const QDBusMessage& reply) {
            std::optional<double> state;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                state = extensionState(reply.arguments().constFirst());
            // Asked once, at the first answer of each Shell: one the user turns off later stays off.
            if (!m_enableAsked) {
                m_enableAsked = true;
                if (state != runningState) {
                    if (state == errorState || state == outOfDateState)
                        qCWarning(lcGnomeCapture, "the GNOME Shell does not run the extension (state %d)",
                            static_cast<int>(*state));
                    enableForNextLogin();
                }
            }
            askFocus();
        });
}

// The Shell enables only an extension it found at its start; `gnome-extensions enable`
// also records an unknown one in the Shell's settings, so it runs from the next login.
void GnomeShellExtensionSource::askAgain()
{
    if (problem())
        enableForNextLogin();
}

void GnomeShellExtensionSource::enableForNextLogin()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-extensions"),
        m_helperEnvironment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    if (program.isEmpty()) {
        tracked(send(shellPath, extensionsInterface, QStringLiteral("EnableExtension"), { uuid() }),
            [](const QDBusMessage& reply) {
                if (reply.type() != QDBusMessage::ReplyMessage)
                    qCWarning(lcGnomeCapture, "the GNOME Shell did not enable the extension: %s",
                        qPrintable(reply.errorMessage()));
            });
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessEnvironment(m_helperEnvironment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::finished, this, [process](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            qCWarning(lcGnomeCapture, "gnome-extensions could not enable the extension: %s",
                qPrintable(QString::fromUtf8(process->readAll().left(512)).trimmed()));
        process->deleteLater();
    });
    connect(process, &QProcess::errorOccurred, this, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            qCWarning(lcGnomeCapture, "gnome-extensions could not be started");
            process->deleteLater();
        }
    });
    process->start(program, { QStringLiteral("enable"), uuid() });
}

void GnomeShellExtensionSource::askFocus()
{
    tracked(send(QLatin1String(objectPath), QLatin1String(interfaceName), QStringLiteral("Get"), {}),
        [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage) {
                notAnswering();
                return;
            }
            const QVariant answer = reply.arguments().isEmpty() ? QVariant() : reply.arguments().constFirst();
            take(answer.typeId() == QMetaType::QString ? answer.toString().toUtf8() : QByteArray());
        });
}

void GnomeShellExtensionSource::changedSignal(const QDBusMessage& message)
{
    if (!m_owner.accepts(message.service()))
        return;
    const QVariant answer = message.arguments().isEmpty() ? QVariant() : message.arguments().constFirst();
    take(answer.typeId() == QMetaType::QString ? answer.toString().toUtf8() : QByteArray());
}

void GnomeShellExtensionSource::extensionStateChanged(const QDBusMessage& message)
{
    if (!m_owner.accepts(message.service()) || message.arguments().size() < 2
        || message.arguments().constFirst().toString() != uuid())
        return;
    if (extensionState(message.arguments().at(1)) == runningState) {
        if (m_pending == 0)
            askFocus();
    } else if (m_state == State::live) {
        qCInfo(lcGnomeCapture, "the GNOME Shell extension stopped");
        lose(State::unreachable);
    }
}

void GnomeShellExtensionSource::take(const QByteArray& answer)
{
    std::optional<GnomeFocusReport> report = GnomeFocusReport::parse(answer);
    if (!report) {
        if (!m_loggedUnreadable)
            qCWarning(lcGnomeCapture, "the GNOME Shell extension gave an unreadable answer (%lld bytes)",
                static_cast<long long>(answer.size()));
        m_loggedUnreadable = true;
        lose(State::unreachable);
        return;
    }
    m_loggedUnreadable = false;
    m_report = std::move(report);
    m_state = State::live;
    m_everLive = true;
    m_nextAttempt.reset();
}

void GnomeShellExtensionSource::notAnswering() { lose(m_everLive ? State::unreachable : State::notEnabled); }

void GnomeShellExtensionSource::lose(State state)
{
    m_report.reset();
    m_state = state;
    m_nextAttempt.reset();
}
