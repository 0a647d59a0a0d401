#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Indexes into an array of the caller's, found by a hash and the caller's own equality: a
// table of a day's distinct texts that allocates nothing per entry. At most half full.
class OpenIndexTable {
public:
    // The index of an entry with this hash for which `same(index)` holds.
    template <typename Same>
    std::optional<std::uint32_t> find(size_t hash, Same&& same) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask; m_slots[at].entry; at = (at + 1) & mask) {
            if (m_slots[at].hash == static_cast<std::uint32_t>(hash) && same(m_slots[at].entry - 1))
                return m_slots[at].entry - 1;
        }
        return std::nullopt;
    }

    // `index` is not in the table yet.
    void insert(size_t hash, std::uint32_t index)
    {
        if ((m_used + 1) * 2 > m_slots.size()) {
            std::vector<Slot> old(m_slots.size() * 2);
            old.swap(m_slots);
            for (const Slot& slot : old) {
                if (slot.entry)
                    place(slot);
            }
        }
        place({ static_cast<std::uint32_t>(hash), index + 1 });
        ++m_used;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0; // the index plus one; 0 when empty
    };

    // Fewer than 2^32 slots: the low half of a hash places it.
    void place(const Slot& slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = slot.hash & mask;
        while (m_slots[at].entry)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }

    std::vector<Slot> m_slots = std::vector<Slot>(64);
    size_t m_used = 0;
};
