#include "core/SecureRandom.h"

#include <pthread.h>
#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

namespace SecureRandom {

namespace {

constexpr std::uint32_t rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void quarterRound(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d)
{
    a += b;
    d = rotl(d ^ a, 16);
    c += d;
    b = rotl(b ^ c, 12);
    a += b;
    d = rotl(d ^ a, 8);
    c += d;
    b = rotl(b ^ c, 7);
}

void kernelBytes(void* out, size_t size)
{
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        const ssize_t got = getrandom(p, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        p += got;
        size -= static_cast<size_t>(got);
    }
}

// One key stream per process. The key is replaced after each 2^32 blocks (the counter's
// range) and in a forked child.
class Stream {
public:
    void fill(unsigned char* out, size_t size)
    {
        std::lock_guard lock(m_mutex);
        if (!m_keyed)
            rekey();
        while (size > 0) {
            if (m_used == m_block.size())
                refill();
            const size_t take = std::min(size, m_block.size() - m_used);
            std::memcpy(out, m_block.data() + m_used, take);
            // Bytes handed out are not kept.
            std::memset(m_block.data() + m_used, 0, take);
            m_used += take;
            out += take;
            size -= take;
        }
    }

private:
    void rekey()
    {
        std::uint32_t material[11];
        kernelBytes(material, sizeof material);
        std::memcpy(m_key, material, sizeof m_key);
        std::memcpy(m_nonce, material + 8, sizeof m_nonce);
        std::memset(material, 0, sizeof material);
        m_counter = 0;
        m_used = m_block.size();
        m_keyed = true;
    }

    void refill()
    {
        chacha20Block(m_key, m_counter, m_nonce, m_block.data());
        m_used = 0;
        if (++m_counter == 0)
            rekey();
    }

    std::mutex m_mutex;
    bool m_keyed = false;
    std::uint32_t m_key[8] {};
    std::uint32_t m_nonce[3] {};
    std::uint32_t m_counter = 0;
    std::array<std::uint8_t, 64> m_block {};
    size_t m_used = 64;
};

// Never destroyed: threads may still draw identifiers while the process exits.
std::atomic<Stream*> current { nullptr };

Stream& stream()
{
    static const bool registered = [] {
        current.store(new Stream);
        // The child starts with a stream of its own, unkeyed, with a lock no thread of the
        // parent can be holding (the parent's stream is left behind unused).
        pthread_atfork(nullptr, nullptr, [] { current.store(new Stream); });
        return true;
    }();
    (void)registered;
    return *current.load();
}

} // namespace

void chacha20Block(const std::uint32_t key[8], std::uint32_t counter, const std::uint32_t nonce[3],
    std::uint8_t out[64])
{
    std::uint32_t state[16] = { 0x61707865, 0x3320646e, 0x79622d32, 0x6b206574, key[0], key[1], key[2], key[3],
        key[4], key[5], key[6], key[7], counter, nonce[0], nonce[1], nonce[2] };
    std::uint32_t x[16];
    std::memcpy(x, state, sizeof x);
    for (int i = 0; i < 10; ++i) {
        quarterRound(x[0], x[4], x[8], x[12]);
        quarterRound(x[1], x[5], x[9], x[13]);
        quarterRound(x[2], x[6], x[10], x[14]);
        quarterRound(x[3], x[7], x[11], x[15]);
        quarterRound(x[0], x[5], x[10], x[15]);
        quarterRound(x[1], x[6], x[11], x[12]);
        quarterRound(x[2], x[7], x[8], x[13]);
        quarterRound(x[3], x[4], x[9], x[14]);
    }
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t v = x[i] + state[i];
        out[4 * i] = static_cast<std::uint8_t>(v);
        out[4 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        out[4 * i + 2] = static_cast<std::uint8_t>(v >> 16);
        out[4 * i + 3] = static_cast<std::uint8_t>(v >> 24);
    }
}

void fill(void* bytes, size_t size) { stream().fill(static_cast<unsigned char*>(bytes), size); }

QUuid uuid()
{
    std::array<char, 16> bytes;
    fill(bytes.data(), bytes.size());
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

} // namespace SecureRandom
