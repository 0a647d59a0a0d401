#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// One hook run of the real program: a 4 KB "Stop" event on standard input, the answer read
// back. Started from this process (not the agent's desktop app), so it walks the process
// tree and answers without delivering: the path every terminal run takes.
static void BM_AgentHookRunStop4KB(benchmark::State& state)
{
    const QByteArray payload = QJsonDocument(
        QJsonObject {
            { QStringLiteral("hook_event_name"), QStringLiteral("Stop") },
            { QStringLiteral("session_id"), QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8") },
            { QStringLiteral("turn_id"), QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9") },
            { QStringLiteral("transcript_path"), QStringLiteral("/tmp/t.jsonl") },
            { QStringLiteral("cwd"), QStringLiteral("/home/me/project") },
            { QStringLiteral("last_assistant_message"), QString(3900, u'x') },
        })
                                   .toJson(QJsonDocument::Compact);
    QTemporaryDir config;
    // A configured desktop app, so the run walks its ancestors as a real one does.
    QDir().mkpath(config.filePath(QStringLiteral("Pallamo")));
    QFile preferences(config.filePath(QStringLiteral("Pallamo/preferences.json")));
    if (preferences.open(QIODevice::WriteOnly))
        preferences.write(
            R"({"codex.desktopApplicationID": {"type": "string", "value": "com.example.Agent"}})");
    preferences.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    for (auto _ : state) {
        QProcess hook;
        hook.setProcessEnvironment(environment);
        hook.start(QStringLiteral(PALLAMO_EXECUTABLE), { QStringLiteral("--pallamo-codex-hook") });
        hook.write(payload);
        hook.closeWriteChannel();
        hook.waitForFinished(5000);
        if (hook.readAllStandardOutput() != "{}\n")
            state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_AgentHookRunStop4KB)->Unit(benchmark::kMillisecond)->UseRealTime();
