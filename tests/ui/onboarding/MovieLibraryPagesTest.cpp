#include "platform/linux/ProcessMemory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t fileSize = 64 * 4096;

// What of [start, start + fileSize) is in this process's memory, in kB (from its memory map).
long residentKilobytes(const void* start)
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps)
        return -1;
    char line[4096];
    bool inside = false;
    long rss = -1;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long from = 0;
        unsigned long to = 0;
        if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2 && std::strchr(line, '-') < std::strchr(line, ' ')) {
            inside = from == reinterpret_cast<unsigned long>(start);
            continue;
        }
        long kilobytes = 0;
        if (inside && std::sscanf(line, "Rss: %ld", &kilobytes) == 1) {
            rss = kilobytes;
            break;
        }
    }
    std::fclose(smaps);
    return rss;
}

// A file of known bytes on disk, as a library is: byte i is i % 251.
class MovieLibraryPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile file(m_dir.filePath(QStringLiteral("library.so")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(fileSize, Qt::Uninitialized);
        for (std::size_t i = 0; i < fileSize; ++i)
            bytes[qsizetype(i)] = char(i % 251);
        ASSERT_EQ(file.write(bytes), qint64(fileSize));
        file.close();
        m_fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override
    {
        for (void* mapping : m_mappings)
            ::munmap(mapping, fileSize);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    unsigned char* map(int protection)
    {
        void* mapping = ::mmap(nullptr, fileSize, protection, MAP_PRIVATE, m_fd, 0);
        if (mapping == MAP_FAILED)
            return nullptr;
        m_mappings.push_back(mapping);
        return static_cast<unsigned char*>(mapping);
    }
    static unsigned readAll(const unsigned char* mapping)
    {
        unsigned sum = 0;
        for (std::size_t i = 0; i < fileSize; i += 512)
            sum += static_cast<const volatile unsigned char*>(mapping)[i];
        return sum;
    }
    static bool holdsTheFile(const unsigned char* mapping)
    {
        for (std::size_t i = 0; i < fileSize; ++i) {
            if (mapping[i] != (unsigned char)(i % 251))
                return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    int m_fd = -1;
    std::vector<void*> m_mappings;
};

} // namespace

// A decoder library that another mapping (another program's, here a second one of this
// process) holds too is not paged out by the kernel: this process lets go of its pages anyway,
// and reads the same bytes again afterwards.
TEST_F(MovieLibraryPagesTest, SharedWithAnotherMappingLeaveThisProcess)
{
    const auto before = ProcessMemory::readOnlyFileMappings();
    unsigned char* library = map(PROT_READ);
    unsigned char* otherHolder = map(PROT_READ);
    ASSERT_TRUE(library && otherHolder);
    readAll(library);
    readAll(otherHolder);
    ASSERT_GT(residentKilobytes(library), 0);

    ProcessMemory::pageOutFileMappingsSince(before);

    EXPECT_EQ(residentKilobytes(library), 0);
    EXPECT_TRUE(holdsTheFile(library));
}

// Pages written before the mapping was made read-only (as the loader relocates a library's
// constants) hold what was written, not the file's bytes: they stay as written.
TEST_F(MovieLibraryPagesTest, WrittenBeforeTheMappingWasMadeReadOnlyKeepWhatWasWritten)
{
    const auto before = ProcessMemory::readOnlyFileMappings();
    unsigned char* relocated = map(PROT_READ | PROT_WRITE);
    ASSERT_TRUE(relocated);
    relocated[100] = 0xAB;
    relocated[fileSize - 1] = 0xCD;
    ASSERT_EQ(::mprotect(relocated, fileSize, PROT_READ), 0);

    ProcessMemory::pageOutFileMappingsSince(before);

    EXPECT_EQ(relocated[100], 0xAB);
    EXPECT_EQ(relocated[fileSize - 1], 0xCD);
    EXPECT_EQ(relocated[101], 101 % 251);
}
