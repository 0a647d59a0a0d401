#pragma once

#include <QStringView>

#include <bitset>

// The pairs of neighbouring code units a text holds, hashed into a small table. A text holds
// a pattern only if it holds the pattern's first pair, so a look-up rules most patterns out
// before any search.
class UnitPairTable {
public:
    static constexpr int size = 4096;

    static int key(char16_t first, char16_t second)
    {
        return static_cast<int>((unsigned(first) * 131u) ^ unsigned(second)) & (size - 1);
    }
    // The key of a pattern's first pair; -1 for a pattern shorter than two units.
    static int keyOf(QStringView pattern) { return pattern.size() < 2 ? -1 : key(pattern[0].unicode(), pattern[1].unicode()); }

    // Empty; keys are added one by one.
    UnitPairTable() = default;

    explicit UnitPairTable(QStringView text)
    {
        const char16_t* units = text.utf16();
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            m_present.set(static_cast<size_t>(key(units[i], units[i + 1])));
    }

    void add(int key)
    {
        if (key >= 0)
            m_present.set(static_cast<size_t>(key));
    }

    // Whether a pattern with this key may occur: always for a key of -1.
    bool mayHold(int patternKey) const { return patternKey < 0 || m_present.test(static_cast<size_t>(patternKey)); }

private:
    std::bitset<size> m_present;
};
