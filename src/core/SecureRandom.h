#pragma once

#include <QUuid>

#include <cstddef>
#include <cstdint>

// The process's cryptographically secure random bytes: a ChaCha20 key stream keyed once
// from the kernel (getrandom), so an identifier costs a few hundred instructions instead
// of a system call or a hardware instruction each. Safe on any thread; a forked child
// takes a fresh key before its first bytes, so parent and child never share a stream.
namespace SecureRandom {

// Fills `size` bytes. Throws std::system_error when the kernel gives no key material.
void fill(void* bytes, size_t size);

// A version-4 (random) UUID.
QUuid uuid();

// The ChaCha20 block function (RFC 8439, 2.3): one 64-byte block of the key stream.
void chacha20Block(const std::uint32_t key[8], std::uint32_t counter, const std::uint32_t nonce[3],
    std::uint8_t out[64]);

} // namespace SecureRandom
