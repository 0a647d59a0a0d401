#pragma once

// The syncs of the database's log, as the disk answers them. A case may make the disk fail the
// syncs made apart from SQLite's own (on the log's read-only descriptor): no test without
// privileges can make a real file system fail a sync on demand, so that answer is given here,
// where every other call reaches the system's.
//
// It replaces the program's fdatasync: include it in one file of a test program only.

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic_bool failApartSyncs { false };
std::atomic<int> failedSyncs { 0 };
std::atomic<int> apartSyncsThrough { 0 };

bool isDatabaseLog(int descriptor)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length > 4 && QByteArrayView(target, length).endsWith("pallamo.sqlite-wal");
}

} // namespace

extern "C" int fdatasync(int descriptor)
{
    using Sync = int (*)(int);
    static const Sync system = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
    if (!isDatabaseLog(descriptor) || (::fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_RDONLY)
        return system(descriptor);
    if (failApartSyncs.load()) {
        ++failedSyncs;
        errno = EIO;
        return -1;
    }
    const int result = system(descriptor);
    if (result == 0)
        ++apartSyncsThrough;
    return result;
}
