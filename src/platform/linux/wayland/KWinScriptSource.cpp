#include "platform/linux/wayland/KWinScriptSource.h"

#include "core/PrivateFiles.h"

#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWaylandCapture)

namespace {

const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");
constexpr int kwinTimeoutMs = 5000;
// At quit the unload has to reach KWin before the connection closes.
constexpr int unloadTimeoutMs = 1000;

// The folder must be this user's alone: KWin runs what is written there.
bool ownPrivateFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

} // namespace

// The exported object: every call goes to the source, which checks who made it.
class KWinReceiverObject final : public QDBusVirtualObject {
public:
    explicit KWinReceiverObject(std::function<void(const QDBusMessage&)> handle)
        : m_handle(std::move(handle))
    {
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\">"
                              "<method name=\"Report\">"
                              "<arg name=\"caption\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"resourceClass\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"resourceName\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"desktopFileName\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"pid\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"windowId\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"application\" type=\"b\" direction=\"in\"/>"
                              "</method>"
                              "<method name=\"ReportNone\"/>"
                              "</interface>")
            .arg(KWinActiveWindowReceiver::interfaceName);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (!message.interface().isEmpty() && message.interface() != KWinActiveWindowReceiver::interfaceName)
            return false;
        m_handle(message);
        return true;
    }

private:
    std::function<void(const QDBusMessage&)> m_handle;
};

const QString KWinScriptSource::kwinService = QStringLiteral("org.kde.KWin");
const QString KWinScriptSource::pluginName = QStringLiteral("pallamo-active-window");

KWinScriptSource::KWinScriptSource(QDBusConnection connection, QString runtimeDirectory)
    : m_connection(std::move(connection))
    , m_runtimeDirectory(std::move(runtimeDirectory))
    , m_context(std::make_unique<QObject>())
{
    m_object = std::make_unique<KWinReceiverObject>([this](const QDBusMessage& message) { take(message); });
    if (m_connection.isConnected())
        m_exported = m_connection.registerVirtualObject(KWinActiveWindowReceiver::objectPath, m_object.get());
    if (!m_exported)
        qCWarning(lcWaylandCapture, "kwin: cannot export the receiver at %s",
            qPrintable(KWinActiveWindowReceiver::objectPath));
    m_ownerWatcher = new QDBusServiceWatcher(
        kwinService, m_connection, QDBusServiceWatcher::WatchForOwnerChange, m_context.get());
    QObject::connect(m_ownerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, m_context.get(),
        [this](const QString&, const QString&, const QString& owner) { ownerChanged(owner); });
}

KWinScriptSource::~KWinScriptSource()
{
    m_context.reset();
    if (m_loaded && m_connection.isConnected()) {
        QDBusMessage unload = kwinCall(scriptingPath, scriptingInterface, QStringLiteral("unloadScript"));
        unload << pluginName;
        m_connection.call(unload, QDBus::Block, unloadTimeoutMs);
    }
    if (m_exported)
        m_connection.unregisterObject(KWinActiveWindowReceiver::objectPath);
    if (!m_scriptPath.isEmpty())
        QFile::remove(m_scriptPath);
}

void KWinScriptSource::refresh(WaylandClock::time_point now)
{
    m_lastRefresh = now;
    if (m_phase == Phase::waiting && (!m_nextAttempt || now >= *m_nextAttempt))
        start();
    if (m_phase == Phase::running && !m_receiver.hasReport()) {
        if (!m_reportDeadline)
            m_reportDeadline = now + firstReportTimeout;
        else if (now >= *m_reportDeadline)
            fail("report", QStringLiteral("no report from the running script"));
    }
}

std::optional<CaptureSessionProblem> KWinScriptSource::problem() const
{
    if (!m_exported || m_unavailable)
        return CaptureSessionProblem::kwinScriptUnavailable;
    // Until the script's first report nothing is known: record nothing rather than no window.
    if (!m_receiver.hasReport())
        return CaptureSessionProblem::waylandWindowSourceStarting;
    return std::nullopt;
}

std::optional<WaylandFrontWindow> KWinScriptSource::frontWindow() const
{
    if (problem())
        return std::nullopt;
    return m_receiver.frontWindow();
}

QDBusMessage KWinScriptSource::kwinCall(
    const QString& path, const QString& interface, const QString& method) const
{
    return QDBusMessage::createMethodCall(kwinService, path, interface, method);
}

// Sends `message` and hands its answer to `answered` unless a newer attempt began meanwhile.
template <typename Answered>
static void whenAnswered(QDBusConnection& connection, const QDBusMessage& message, QObject* context,
    const quint64& attempt, Answered answered)
{
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message, kwinTimeoutMs), context);
    const quint64 sentIn = attempt;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
        [watcher, sentIn, &attempt, answered](QDBusPendingCallWatcher*) {
            watcher->deleteLater();
            if (sentIn == attempt)
                answered(watcher->reply());
        });
}

void KWinScriptSource::askAgain()
{
    if (m_phase == Phase::loading || !problem())
        return;
    start();
}

void KWinScriptSource::start()
{
    ++m_attempt;
    m_phase = Phase::loading;
    m_nextAttempt.reset();
    m_reportDeadline.reset();
    if (!m_exported) {
        fail("export", QStringLiteral("the receiver is not on the bus"));
        return;
    }
    if (!writeScript())
        return;
    // The owner is asked first: KWin's calls can only come after its answer.
    QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetNameOwner"));
    owner << kwinService;
    whenAnswered(m_connection, owner, m_context.get(), m_attempt, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            fail("owner", reply.errorMessage());
            return;
        }
        m_receiver.setTrustedSender(reply.arguments().constFirst().toString());
        loadAfterStaleCopy();
    });
}

void KWinScriptSource::loadAfterStaleCopy()
{
    QDBusMessage loaded = kwinCall(scriptingPath, scriptingInterface, QStringLiteral("isScriptLoaded"));
    loaded << pluginName;
    whenAnswered(m_connection, loaded, m_context.get(), m_attempt, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            fail("isScriptLoaded", reply.errorMessage());
            return;
        }
        if (!reply.arguments().constFirst().toBool()) {
            load();
            return;
        }
        QDBusMessage unload = kwinCall(scriptingPath, scriptingInterface, QStringLiteral("unloadScript"));
        unload << pluginName;
        whenAnswered(m_connection, unload, m_context.get(), m_attempt, [this](const QDBusMessage& answer) {
            if (answer.type() != QDBusMessage::ReplyMessage) {
                fail("unloadScript", answer.errorMessage());
                return;
            }
            load();
        });
    });
}

void KWinScriptSource::load()
{
    QDBusMessage message = kwinCall(scriptingPath, scriptingInterface, QStringLiteral("loadScript"));
    message << m_scriptPath << pluginName;
    m_loaded = true;
    whenAnswered(m_connection, message, m_context.get(), m_attempt, [this](const QDBusMessage& reply) {
        bool ok = false;
        const int id = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            ? reply.arguments().constFirst().toInt(&ok)
            : -1;
        if (!ok || id < 0) {
            fail("loadScript",
                reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage()
                                                           : QStringLiteral("KWin refused the script"));
            return;
        }
        run(id, true);
    });
}

void KWinScriptSource::run(int id, bool kwin6Path)
{
    // KWin 6 keeps a loaded script at /Scripting/Script<id>, KWin 5 at /<id>.
    const QString path
        = kwin6Path ? QStringLiteral("/Scripting/Script%1").arg(id) : QStringLiteral("/%1").arg(id);
    whenAnswered(m_connection, kwinCall(path, scriptInterface, QStringLiteral("run")), m_context.get(),
        m_attempt, [this, id, kwin6Path](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ReplyMessage) {
                m_phase = Phase::running;
                return;
            }
            if (kwin6Path)
                run(id, false);
            else
                fail("run", reply.errorMessage());
        });
}

void KWinScriptSource::fail(const char* step, const QString& detail)
{
    ++m_attempt;
    if (!m_unavailable)
        qCWarning(lcWaylandCapture, "kwin: the window script is unavailable step=%s error=%s", step,
            qPrintable(detail));
    m_phase = Phase::waiting;
    m_unavailable = true;
    m_receiver.forget();
    m_reportDeadline.reset();
    m_nextAttempt = m_lastRefresh + retryInterval;
}

void KWinScriptSource::ownerChanged(const QString& owner)
{
    ++m_attempt;
    m_receiver.forget();
    m_receiver.setTrustedSender(owner);
    m_loaded = false;
    m_reportDeadline.reset();
    m_phase = Phase::waiting;
    m_unavailable = true;
    if (owner.isEmpty()) {
        qCWarning(lcWaylandCapture, "kwin: org.kde.KWin left the bus");
        m_nextAttempt = m_lastRefresh + retryInterval;
    } else {
        qCInfo(lcWaylandCapture, "kwin: org.kde.KWin has a new owner; loading the window script again");
        m_nextAttempt.reset();
    }
}

bool KWinScriptSource::writeScript()
{
    const std::optional<QString> script = KWinScriptText::activeWindowScript(m_connection.baseService());
    if (!script) {
        fail("script", QStringLiteral("no script for the bus name %1").arg(m_connection.baseService()));
        return false;
    }
    if (m_runtimeDirectory.isEmpty() || !QFileInfo(m_runtimeDirectory).isAbsolute()) {
        fail("script", QStringLiteral("no runtime folder"));
        return false;
    }
    const QString folder = QDir(m_runtimeDirectory).filePath(QStringLiteral("pallamo"));
    if (!ownPrivateFolder(folder)) {
        fail("script", QStringLiteral("the folder %1 is not private").arg(folder));
        return false;
    }
    // One file per connection: its text names the connection.
    QString name = m_connection.baseService().mid(1);
    name.replace(QLatin1Char('.'), QLatin1Char('-'));
    const QString path = QDir(folder).filePath(QStringLiteral("kwin-active-window-%1.js").arg(name));
    const PrivateFiles::Written written = PrivateFiles::writeFile(path, script->toUtf8());
    if (!written) {
        fail("script", written.outcome == PrivateFiles::WriteOutcome::linked ? QStringLiteral("the file %1 is a symbolic link").arg(path)
                                                                              : written.error);
        return false;
    }
    m_scriptPath = path;
    return true;
}

void KWinScriptSource::take(const QDBusMessage& message)
{
    const KWinActiveWindowReceiver::Outcome outcome
        = m_receiver.take(message.service(), message.member(), message.arguments());
    switch (outcome) {
    case KWinActiveWindowReceiver::Outcome::accepted:
        m_unavailable = false;
        m_reportDeadline.reset();
        if (message.isReplyRequired())
            m_connection.send(message.createReply());
        return;
    case KWinActiveWindowReceiver::Outcome::ignoredSender:
        qCDebug(lcWaylandCapture, "kwin: ignored a report from %s", qPrintable(message.service()));
        m_connection.send(
            message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin may report")));
        return;
    case KWinActiveWindowReceiver::Outcome::malformed:
        m_connection.send(
            message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Unexpected report")));
        return;
    }
}
