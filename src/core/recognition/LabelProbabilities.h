#pragma once

#include "core/Json.h"
#include "core/TimeBlockLabel.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

// Probabilities per block label. In JSON such a map is an array of {"label",
// "probability"} entries in selectable-label order, holding only values above 0.
//
// Behaves as a std::map<TimeBlockLabel, double> (a label is present or not, whatever its
// value; iteration visits the present labels in enum order) but keeps one slot per label
// inline: every recognised event carries one, and a map node per entry was a heap
// allocation per event.
class LabelProbabilities {
public:
    using key_type = TimeBlockLabel;
    using mapped_type = double;
    using value_type = std::pair<const TimeBlockLabel, double>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;

    static constexpr size_type slotCount = Json::EnumNames<TimeBlockLabel>::entries.size();

private:
    template <bool Const>
    class Iterator {
        using Owner = std::conditional_t<Const, const LabelProbabilities, LabelProbabilities>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LabelProbabilities::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;

        Iterator() = default;
        Iterator(Owner* owner, size_type index) : m_owner(owner), m_index(index) {}
        operator Iterator<true>() const requires(!Const) { return { m_owner, m_index }; }

        reference operator*() const { return m_owner->m_slots[m_index]; }
        pointer operator->() const { return &m_owner->m_slots[m_index]; }
        Iterator& operator++()
        {
            m_index = m_owner->presentFrom(m_index + 1);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index; }

    private:
        Owner* m_owner = nullptr;
        size_type m_index = slotCount;
    };

public:
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    LabelProbabilities() noexcept : m_slots(emptySlots(std::make_index_sequence<slotCount> {})) {}
    // As a map's: of entries naming the same label the first counts.
    LabelProbabilities(std::initializer_list<value_type> entries) noexcept : LabelProbabilities()
    {
        for (const auto& [label, value] : entries)
            emplace(label, value);
    }
    LabelProbabilities(const LabelProbabilities&) noexcept = default;
    // The labels are fixed per slot, so only presence and values are copied.
    LabelProbabilities& operator=(const LabelProbabilities& other) noexcept
    {
        m_present = other.m_present;
        for (size_type i = 0; i < slotCount; ++i)
            m_slots[i].second = other.m_slots[i].second;
        return *this;
    }

    size_type size() const noexcept { return static_cast<size_type>(std::popcount(m_present)); }
    bool empty() const noexcept { return m_present == 0; }

    iterator begin() noexcept { return { this, presentFrom(0) }; }
    iterator end() noexcept { return { this, slotCount }; }
    const_iterator begin() const noexcept { return { this, presentFrom(0) }; }
    const_iterator end() const noexcept { return { this, slotCount }; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    bool contains(TimeBlockLabel label) const noexcept { return (m_present & bit(label)) != 0; }
    size_type count(TimeBlockLabel label) const noexcept { return contains(label) ? 1 : 0; }
    iterator find(TimeBlockLabel label) noexcept { return { this, contains(label) ? slot(label) : slotCount }; }
    const_iterator find(TimeBlockLabel label) const noexcept
    {
        return { this, contains(label) ? slot(label) : slotCount };
    }

    // An absent label becomes present with 0.
    double& operator[](TimeBlockLabel label) noexcept
    {
        m_present |= bit(label);
        return m_slots[slot(label)].second;
    }
    // Leaves a present label's value as it is.
    std::pair<iterator, bool> emplace(TimeBlockLabel label, double value) noexcept
    {
        const bool inserted = !contains(label);
        if (inserted) {
            m_present |= bit(label);
            m_slots[slot(label)].second = value;
        }
        return { { this, slot(label) }, inserted };
    }
    size_type erase(TimeBlockLabel label) noexcept
    {
        if (!contains(label))
            return 0;
        m_present &= static_cast<std::uint16_t>(~bit(label));
        m_slots[slot(label)].second = 0;
        return 1;
    }
    void clear() noexcept { *this = LabelProbabilities(); }

    // Absent slots hold 0, so comparing every slot compares the present values.
    friend bool operator==(const LabelProbabilities& a, const LabelProbabilities& b) noexcept
    {
        if (a.m_present != b.m_present)
            return false;
        for (size_type i = 0; i < slotCount; ++i) {
            if (!(a.m_slots[i].second == b.m_slots[i].second))
                return false;
        }
        return true;
    }

    // The value of `label`, 0 when absent.
    double valueOr0(TimeBlockLabel label) const noexcept { return m_slots[slot(label)].second; }

private:
    static constexpr size_type slot(TimeBlockLabel label) { return static_cast<size_type>(label); }
    static constexpr std::uint16_t bit(TimeBlockLabel label)
    {
        return static_cast<std::uint16_t>(1u << slot(label));
    }
    size_type presentFrom(size_type index) const noexcept
    {
        const std::uint32_t rest = index < slotCount ? std::uint32_t { m_present } >> index : 0u;
        return rest == 0 ? slotCount : index + static_cast<size_type>(std::countr_zero(rest));
    }
    template <size_type... I>
    static constexpr std::array<value_type, slotCount> emptySlots(std::index_sequence<I...>)
    {
        return { value_type { static_cast<TimeBlockLabel>(I), 0.0 }... };
    }

    std::array<value_type, slotCount> m_slots;
    std::uint16_t m_present = 0;

    static_assert(slotCount <= 16, "presence is one bit per label in 16 bits");
};

namespace LabelProbabilityJson {

QJsonArray encode(const LabelProbabilities& probabilities);
// Entries naming the same label add up; any known label is accepted here and left for
// the record's normalisation to drop.
LabelProbabilities decode(const Json::Reader& reader, const QString& key);

} // namespace LabelProbabilityJson

// The probability of `label`, 0 when absent.
inline double probabilityOf(const LabelProbabilities& probabilities, TimeBlockLabel label)
{
    return probabilities.valueOr0(label);
}
bool isSelectable(TimeBlockLabel label);
