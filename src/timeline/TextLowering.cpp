#include "timeline/TextLowering.h"

#include <vector>

namespace TextLowering {

namespace {

// Blocks none of whose characters has a lower-case mapping or a case folding, but for the
// micro sign, which folds to the Greek mu.
bool isCaseless(char16_t u)
{
    return (u >= 0x80 && u <= 0xBF) // Latin-1 signs and punctuation
        || (u >= 0x2000 && u <= 0x206F) // general punctuation
        || (u >= 0x25A0 && u <= 0x25FF) // geometric shapes
        || (u >= 0x3000 && u <= 0x30FF) // CJK symbols and punctuation, hiragana, katakana
        || (u >= 0x4E00 && u <= 0x9FFF) // CJK unified ideographs
        || (u >= 0xAC00 && u <= 0xD7A3); // Hangul syllables
}

constexpr char16_t microSign = 0xB5;

// Upper-case ASCII to lower case, or the whole text to `library` when a unit needs more.
template <typename Library>
QString converted(const QString& text, bool folds, Library&& library)
{
    const QStringView view(text);
    const char16_t* units = view.utf16();
    qsizetype firstUpper = -1;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {
            if (firstUpper < 0 && u >= 'A' && u <= 'Z')
                firstUpper = i;
        } else if (!isCaseless(u) || (folds && u == microSign)) {
            return library(text);
        }
    }
    if (firstUpper < 0)
        return text;
    QString result = text;
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = firstUpper; i < result.size(); ++i) {
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = char16_t(out[i] + ('a' - 'A'));
    }
    return result;
}

} // namespace

QString lowered(const QString& text)
{
    return converted(text, false, [](const QString& t) { return t.toLower(); });
}

QString caseFolded(const QString& text)
{
    return converted(text, true, [](const QString& t) { return t.toCaseFolded(); });
}

QString loweredRemembered(const QString& text)
{
    // Only text with counted storage of its own ("mutable" to Qt) is remembered: the copy kept
    // here holds that storage, so no other text can be stored there, nor this one changed in
    // place, while it is kept.
    if (!text.data_ptr().isMutable())
        return lowered(text);
    struct Remembered {
        QString text;
        QString lowered;
    };
    constexpr size_t slotCount = 4096;
    thread_local std::vector<Remembered> slots(slotCount);
    const auto address = reinterpret_cast<quintptr>(text.constData());
    Remembered& slot = slots[((address >> 4) ^ static_cast<size_t>(text.size())) & (slotCount - 1)];
    if (slot.text.data_ptr().isMutable() && slot.text.constData() == text.constData() && slot.text.size() == text.size())
        return slot.lowered;
    QString result = lowered(text);
    slot.text = text;
    slot.lowered = result;
    return result;
}

} // namespace TextLowering
