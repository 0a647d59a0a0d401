#include "timeline/ReplayCommand.h"

#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/replay/DogfoodReplayCommand.h"

#include <QDateTime>

#include <cstdio>

namespace ReplayCommand {

namespace {

void writeLine(std::FILE* stream, const QString& line)
{
    // The line break goes to the stream's buffer, not into a second copy of the line.
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
}

} // namespace

bool isRequested(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--dogfood-replay"));
}

std::optional<int> runIfRequested(const QStringList& arguments)
{
    if (!isRequested(arguments))
        return std::nullopt;
    try {
        const DogfoodReplayCommand::Environment environment {
            QDateTime::currentDateTimeUtc(),
            Calendar::current(),
            [] { return SQLiteZedeRiviRepository::defaultDatabasePath(); },
            [](const QString& line) { writeLine(stdout, line); },
            [](const QString& line) { writeLine(stderr, line); },
        };
        const auto code = DogfoodReplayCommand::runIfRequested(arguments, environment);
        std::fflush(stdout);
        std::fflush(stderr);
        return code;
    } catch (...) {
        // Only building the environment can get here (an unknown system zone).
        writeLine(stderr, QStringLiteral("Dogfood replay failed: the system time zone is unavailable."));
        return 1;
    }
}

} // namespace ReplayCommand
