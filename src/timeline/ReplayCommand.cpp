#include "timeline/ReplayCommand.h"

#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/replay/DogfoodReplayCommand.h"

#include <QDateTime>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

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
    // The report is a megabyte on a heavy day: into a file or a pipe it goes in large writes,
    // not in the stream's default 4 KiB; a terminal keeps its line buffering.
    // (glibc takes the size only with a buffer of the caller's.)
    static char buffer[1 << 16];
    if (!::isatty(::fileno(stdout)))
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    try {
        const DogfoodReplayCommand::Environment environment {
            QDateTime::currentDateTimeUtc(),
            Calendar::current(),
            [] { return SQLiteZedeRiviRepository::defaultDatabasePath(); },
            [](const QString& line) { writeLine(stdout, line); },
            [](const QString& line) { writeLine(stderr, line); },
            [](std::string_view line) {
                std::fwrite(line.data(), 1, line.size(), stdout);
                std::fputc('\n', stdout);
            },
            // The process exits after the run: its day goes to the kernel with the rest.
            [](std::shared_ptr<void> built) {
                static auto* const kept = new std::vector<std::shared_ptr<void>>();
                kept->push_back(std::move(built));
            },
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
