#include "core/IdentifierSource.h"
#include "core/SecureRandom.h"

#include <gtest/gtest.h>

#include <QSet>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>
#include <cstring>

namespace {

// The block function against the published test vector (RFC 8439, 2.3.2).
TEST(SecureRandomTest, BlockFunctionGivesThePublishedKeyStream)
{
    std::uint32_t key[8];
    for (int i = 0; i < 8; ++i)
        key[i] = static_cast<std::uint32_t>(4 * i) | static_cast<std::uint32_t>(4 * i + 1) << 8
            | static_cast<std::uint32_t>(4 * i + 2) << 16 | static_cast<std::uint32_t>(4 * i + 3) << 24;
    const std::uint32_t nonce[3] = { 0x09000000, 0x4a000000, 0x00000000 };
    std::uint8_t out[64];
    SecureRandom::chacha20Block(key, 1, nonce, out);
    const std::array<std::uint8_t, 64> expected { 0x10, 0xf1, 0xe7, 0xe4, 0xd1, 0x3b, 0x59, 0x15, 0x50, 0x0f, 0xdd,
        0x1f, 0xa3, 0x20, 0x71, 0xc4, 0xc7, 0xd1, 0xf4, 0xc7, 0x33, 0xc0, 0x68, 0x03, 0x04, 0x22, 0xaa, 0x9a, 0xc3,
        0xd4, 0x6c, 0x4e, 0xd2, 0x82, 0x64, 0x46, 0x07, 0x9f, 0xaa, 0x09, 0x14, 0xc2, 0xd7, 0x05, 0xd9, 0x8b, 0x02,
        0xa2, 0xb5, 0x12, 0x9c, 0xd1, 0xde, 0x16, 0x4e, 0xb9, 0xcb, 0xd0, 0x83, 0xe8, 0xa2, 0x50, 0x3c, 0x4e };
    EXPECT_EQ(std::memcmp(out, expected.data(), expected.size()), 0);
}

TEST(SecureRandomTest, IdentifiersAreDistinctVersionFourUuids)
{
    QSet<QUuid> seen;
    for (int i = 0; i < 2000; ++i) {
        const QUuid id = randomIdentifier();
        ASSERT_EQ(id.version(), QUuid::Random) << id.toString().toStdString();
        ASSERT_EQ(id.variant(), QUuid::DCE) << id.toString().toStdString();
        ASSERT_FALSE(seen.contains(id));
        seen.insert(id);
    }
}

// Bytes asked for across block edges come out whole: no run of zeros where a block was
// handed out twice or not refilled.
TEST(SecureRandomTest, FillsAcrossBlockEdges)
{
    for (const size_t size : { size_t(1), size_t(63), size_t(64), size_t(65), size_t(200) }) {
        std::vector<unsigned char> a(size), b(size);
        SecureRandom::fill(a.data(), size);
        SecureRandom::fill(b.data(), size);
        // One byte matches another by chance once in 256 draws; a few more bytes never do.
        if (size >= 8)
            EXPECT_NE(a, b) << size;
        else {
            std::set<std::vector<unsigned char>> draws { a, b };
            for (int i = 0; i < 30; ++i) {
                SecureRandom::fill(b.data(), size);
                draws.insert(b);
            }
            EXPECT_GT(draws.size(), 8u) << size;
        }
        if (size >= 32) {
            const std::vector<unsigned char> zeros(16, 0);
            EXPECT_EQ(std::search(a.begin(), a.end(), zeros.begin(), zeros.end()), a.end()) << size;
        }
    }
}

// A forked child must not repeat the identifiers its parent makes next.
TEST(SecureRandomTest, ForkedChildDrawsAStreamOfItsOwn)
{
    (void)randomIdentifier(); // the parent's stream is keyed before the fork
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QByteArray bytes = randomIdentifier().toRfc4122();
        const ssize_t written = write(pipeEnds[1], bytes.constData(), bytes.size());
        _exit(written == bytes.size() ? 0 : 1);
    }
    close(pipeEnds[1]);
    const QByteArray parent = randomIdentifier().toRfc4122();
    char childBytes[16];
    ASSERT_EQ(read(pipeEnds[0], childBytes, sizeof childBytes), 16);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(QByteArray(childBytes, 16), parent);
}

} // namespace
