#include "persistence/BlockMetadataDigests.h"

#include <QHashFunctions>

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

// Below this many unknown texts, threads cost more than they save.
constexpr size_t textsPerThread = 256;
constexpr unsigned maximumThreads = 8;

} // namespace

BlockMetadataDigest BlockMetadataDigest::of(const PersistedBlockMetadata& metadata)
{
    BlockMetadataDigest digest { metadata.secondaryProjectID, metadata.secondaryProjectFraction, {} };
    for (const Evidence& evidence : metadata.evidence) {
        if (evidence.kind == EvidenceKind::userCorrection)
            digest.corrections.push_back(evidence);
    }
    return digest;
}

BlockMetadataDigests::Key BlockMetadataDigests::keyOf(const QByteArray& text)
{
    const auto* data = text.constData();
    const auto size = static_cast<size_t>(text.size());
    return { static_cast<std::uint64_t>(qHashBits(data, size, 0x9E3779B97F4A7C15ull)),
        static_cast<std::uint64_t>(qHashBits(data, size, 0xC2B2AE3D27D4EB4Full)), text.size() };
}

size_t BlockMetadataDigests::Pass::add(const QByteArray& metadata)
{
    const size_t row = m_rows.size();
    Row entry;
    if (const auto known = m_owner.m_known.find(keyOf(metadata)); known != m_owner.m_known.end()) {
        known->second.lastPass = m_number;
        entry.digest = &known->second.digest;
    } else {
        m_unknown.emplace_back(row, metadata);
    }
    m_rows.push_back(entry);
    return row;
}

void BlockMetadataDigests::Pass::finish()
{
    struct Outcome {
        std::optional<BlockMetadataDigest> digest;
        std::exception_ptr error;
    };
    std::vector<Outcome> outcomes(m_unknown.size());
    const auto decodeRange = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            try {
                outcomes[i].digest = BlockMetadataDigest::of(m_owner.m_decode(m_unknown[i].second));
            } catch (...) {
                outcomes[i].error = std::current_exception();
            }
        }
    };
    // The core count is read from the system each time it is asked: only when threads may help.
    const size_t wanted = m_unknown.size() / textsPerThread;
    const unsigned threads = wanted < 2 ? 1u
        : std::clamp<unsigned>(std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), wanted), 1,
            maximumThreads);
    if (threads <= 1) {
        decodeRange(0, m_unknown.size());
    } else {
        const size_t chunk = (m_unknown.size() + threads - 1) / threads;
        const auto range = [&](unsigned t) {
            decodeRange(std::min(m_unknown.size(), t * chunk), std::min(m_unknown.size(), (t + 1) * chunk));
        };
        std::vector<std::thread> workers;
        workers.reserve(threads - 1);
        try {
            for (unsigned t = 1; t < threads; ++t)
                workers.emplace_back(range, t);
        } catch (const std::system_error&) {
            // No more threads to be had: the chunks without one are decoded here.
        }
        range(0);
        for (auto t = static_cast<unsigned>(workers.size()) + 1; t < threads; ++t)
            range(t);
        for (std::thread& worker : workers)
            worker.join();
    }

    for (size_t i = 0; i < m_unknown.size(); ++i) {
        Row& row = m_rows[m_unknown[i].first];
        if (outcomes[i].error) {
            m_failures.push_back(outcomes[i].error);
            row.failure = m_failures.size();
            continue;
        }
        // Node-based: the addresses already handed out stay valid.
        auto& stored = m_owner.m_known.try_emplace(keyOf(m_unknown[i].second), Entry { std::move(*outcomes[i].digest) })
                           .first->second;
        stored.lastPass = m_number;
        row.digest = &stored.digest;
    }
    m_unknown.clear();
    // What a complete pass did not see is gone from the table.
    if (m_complete)
        std::erase_if(m_owner.m_known, [&](const auto& entry) { return entry.second.lastPass != m_number; });
}

const BlockMetadataDigest& BlockMetadataDigests::Pass::operator[](size_t row) const
{
    const Row& entry = m_rows.at(row);
    if (entry.failure)
        std::rethrow_exception(m_failures[entry.failure - 1]);
    return *entry.digest;
}

void BlockMetadataDigests::adopt(BlockMetadataDigests&& other)
{
    for (auto& [key, entry] : other.m_known) {
        auto [it, inserted] = m_known.try_emplace(key, Entry { std::move(entry.digest) });
        if (inserted)
            it->second.lastPass = m_passes;
    }
    other.m_known.clear();
}
