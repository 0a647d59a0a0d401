#pragma once

#include "core/Evidence.h"
#include "persistence/PersistedBlockMetadata.h"

#include <QByteArray>
#include <QUuid>

#include <cstdint>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

// What the project catalog, the project detail, the project delete and the correction
// signals need of a block's metadata.
struct BlockMetadataDigest {
    std::optional<QUuid> secondaryProjectID;
    std::optional<double> secondaryProjectFraction;
    std::vector<Evidence> corrections; // the user-correction lines, in order

    static BlockMetadataDigest of(const PersistedBlockMetadata& metadata);
};

// Reading every block's metadata on each load is what these loads cost: decoding one
// takes tens of microseconds, and a year holds some fifteen thousand blocks. So the digest
// of each metadata text is remembered by its exact content (its length and two
// independent 64-bit hashes), and texts seen for the first time are decoded on several
// threads. Every text is still decoded once in full, so a text that does not decode
// fails its load exactly as it would when decoded in place; failures are not remembered.
class BlockMetadataDigests {
public:
    using Decode = PersistedBlockMetadata (*)(const QByteArray&);

    // One load's rows, in order.
    class Pass {
    public:
        // The row's index in this pass.
        size_t add(const QByteArray& metadata);
        // Decodes the texts not seen before. Call once, after the last add.
        void finish();
        // The row's digest; rethrows the error its decoding threw.
        const BlockMetadataDigest& operator[](size_t row) const;

    private:
        friend class BlockMetadataDigests;
        Pass(BlockMetadataDigests& owner, bool complete)
            : m_owner(owner)
            , m_complete(complete)
            , m_number(++owner.m_passes)
        {
        }

        struct Row {
            const BlockMetadataDigest* digest = nullptr;
            size_t failure = 0; // 1-based index into m_failures
        };
        BlockMetadataDigests& m_owner;
        bool m_complete;
        std::uint64_t m_number;
        std::vector<Row> m_rows;
        std::vector<std::pair<size_t, QByteArray>> m_unknown; // row, text
        std::vector<std::exception_ptr> m_failures;
    };

    explicit BlockMetadataDigests(Decode decode) : m_decode(decode) { }

    // A complete pass reads every block row of the profile: afterwards only the texts it
    // saw are remembered, so the memory follows the table.
    Pass pass(bool complete) { return Pass(*this, complete); }

    // Adds what `other` remembers and this does not, as seen by the latest pass here. Call
    // with no pass of either open.
    void adopt(BlockMetadataDigests&& other);

private:
    struct Key {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        qsizetype size = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const { return static_cast<size_t>(key.first); }
    };
    struct Entry {
        BlockMetadataDigest digest;
        std::uint64_t lastPass = 0; // the number of the last pass that saw it
    };

    static Key keyOf(const QByteArray& text);

    Decode m_decode;
    std::unordered_map<Key, Entry, KeyHash> m_known;
    std::uint64_t m_passes = 0;
};
