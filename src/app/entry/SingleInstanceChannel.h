#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QFileSystemWatcher;

// One running window application per user session. The first process owns a well-known
// name on the user's own session bus; a later launch hands its arguments (for example the
// browser's "pallamo://" sign-in callback) to that process and ends, so no second window
// and no second capture ever start. A launch that gets no answer in time is kept in the
// launch hand-off folder, and the owner takes it from there once it answers again.
class SingleInstanceChannel : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.pallamo.Pallamo.Instance")
public:
    static constexpr const char* serviceName = "app.pallamo.Pallamo";
    static constexpr const char* objectPath = "/app/pallamo/Pallamo";
    static constexpr const char* interfaceName = "app.pallamo.Pallamo.Instance";
    static constexpr int answerTimeoutMs = 2000;

    enum class Outcome {
        primary, // this process owns the name and answers later launches
        handedOver, // the running instance took the arguments; exit 0
        noAnswer, // the running instance did not answer in time
        startedAlone, // no session bus: nothing could be checked
    };

    struct Claim {
        Outcome outcome = Outcome::startedAlone;
        // Why the process starts alone or why the handover failed; never holds arguments.
        QString reason;
    };

    // The launcher's activation token comes along (empty when it gave none), so the running
    // instance may bring its window forward with it.
    using ArgumentsHandler = std::function<void(const QStringList& arguments, const QString& activationToken)>;

    explicit SingleInstanceChannel(QObject* parent = nullptr);

    // Owns the name, or hands `arguments` (without the program path) and the launch's
    // activation token to its owner. A primary keeps answering for as long as this object lives.
    // `launchId` (a UUID's text) names the launch, so that the owner handles it once when it
    // reaches it both by the bus and from the hand-off folder.
    Claim claim(QDBusConnection connection, const QStringList& arguments, const QString& activationToken = {},
        const QString& launchId = {});

    // Receives the arguments of every later launch, on the main thread.
    void setArgumentsHandler(ArgumentsHandler handler) { m_handler = std::move(handler); }

    // A primary takes the launches kept in `folder` now (on the event loop) and whenever the
    // folder changes or a later launch reaches it; `clock` gives the time their age counts to.
    void takeKeptLaunches(const QString& folder, std::function<QDateTime()> clock);

    // The text a process that got no answer writes to standard error: its launch was kept for
    // the running program, or it was not delivered at all.
    static QString noAnswerMessage(bool kept);

public Q_SLOTS:
    // The bus method later launches call.
    Q_SCRIPTABLE void HandleArguments(const QStringList& arguments);
    Q_SCRIPTABLE void HandleLaunch(const QStringList& arguments, const QString& activationToken);
    Q_SCRIPTABLE void HandleNamedLaunch(
        const QStringList& arguments, const QString& activationToken, const QString& launchId);

private:
    bool callerIsThisUser() const;
    void takeKept();
    void hand(const QStringList& arguments, const QString& activationToken);

    ArgumentsHandler m_handler;
    QString m_keptFolder;
    std::function<QDateTime()> m_clock;
    QFileSystemWatcher* m_watcher = nullptr;
    // The launches handled in this run, by name: each one only once.
    QSet<QString> m_handledLaunches;
    QDBusConnection m_connection { QString() };
    bool m_registered = false;
};
