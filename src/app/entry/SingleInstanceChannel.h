#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// One running window application per user session. The first process owns a well-known
// name on the user's own session bus; a later launch hands its arguments (for example the
// browser's "pallamo://" sign-in callback) to that process and ends, so no second window
// and no second capture ever start.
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
        noAnswer, // the running instance did not answer in time; exit non-zero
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
    Claim claim(QDBusConnection connection, const QStringList& arguments, const QString& activationToken = {});

    // Receives the arguments of every later launch, on the main thread.
    void setArgumentsHandler(ArgumentsHandler handler) { m_handler = std::move(handler); }

    // The text a process that got no answer writes to standard error.
    static QString noAnswerMessage();

public Q_SLOTS:
    // The bus method later launches call.
    Q_SCRIPTABLE void HandleArguments(const QStringList& arguments);
    Q_SCRIPTABLE void HandleLaunch(const QStringList& arguments, const QString& activationToken);

private:
    bool callerIsThisUser() const;

    ArgumentsHandler m_handler;
    QDBusConnection m_connection { QString() };
    bool m_registered = false;
};
