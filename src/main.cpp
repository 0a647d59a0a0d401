#include "app/AgentHookCommand.h"
#include "timeline/ReplayCommand.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The window application's executable: beside this one in a build tree, else in the
// installed libexec folder.
QByteArray windowExecutable()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir folder = QFileInfo(self).absoluteDir();
    const QString besides = folder.filePath(QStringLiteral(PALLAMO_WINDOW_EXECUTABLE_NAME));
    if (QFileInfo(besides).isExecutable())
        return QFile::encodeName(besides);
    return QFile::encodeName(
        QDir::cleanPath(folder.filePath(QStringLiteral(PALLAMO_WINDOW_EXECUTABLE_FROM_BINDIR))));
}

// The command-line modes exit soon: freed memory stays with the process for reuse instead
// of going back to the kernel and being faulted in again.
void keepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
}

// The replay builds a heavy day in memory: large blocks come from the heap too, and the heap
// is grown once up front and backed by huge pages where the kernel offers them on request.
// Page by page, a day's copies cost some ten thousand page faults, a third of the run.
void prepareReplayHeap()
{
    constexpr size_t pad = size_t(128) << 20;
    constexpr uintptr_t hugePage = uintptr_t(2) << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, static_cast<int>(pad));
    const auto before = reinterpret_cast<uintptr_t>(::sbrk(0));
    // Larger than what is left at the heap's top, so the heap grows by the pad now
    // (volatile, so the compiler keeps the allocation).
    void* volatile growth = std::malloc(size_t(1) << 20);
    const auto after = reinterpret_cast<uintptr_t>(::sbrk(0));
    std::free(growth);
    const uintptr_t from = (before + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t to = after & ~(hugePage - 1);
    // Advice only: where it fails or the kernel never gives huge pages, nothing changes.
    if (before != uintptr_t(-1) && from < to)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The window application replaces this process image, so it keeps the defaults.
    keepFreedMemory();
    if (ReplayCommand::isRequested(arguments))
        prepareReplayHeap();

    // The command-line modes come first; only when neither takes the arguments does the
    // window application start, in this same process.
    if (auto code = AgentHookCommand::runIfRequested(arguments))
        return *code;
    if (auto code = ReplayCommand::runIfRequested(arguments))
        return *code;

    const QByteArray window = windowExecutable();
    ::execv(window.constData(), argv);
    std::fprintf(stderr, "pallamo: cannot start the window application %s: %s\n", window.constData(),
        std::strerror(errno));
    return 1;
}
