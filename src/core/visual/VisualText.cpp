#include "core/visual/VisualText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

template <typename Visit>
void forEachGrapheme(const QString& text, Visit visit)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        for (qsizetype i = 0; i < text.size(); ++i)
            visit(i, qsizetype{1});
        return;
    }
    const icu::UnicodeString unicode = toIcu(text);
    it->setText(unicode);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        visit(qsizetype{start}, qsizetype{end - start});
}

bool isCategory(char32_t codePoint, uint32_t mask)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(codePoint)) & mask) != 0;
}

} // namespace

namespace VisualText {

qsizetype graphemeCount(const QString& text)
{
    qsizetype count = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) { ++count; });
    return count;
}

QString normalized(const QString& text)
{
    const QString lower = text.toLower();
    QString result;
    result.reserve(lower.size());
    forEachGrapheme(lower, [&](qsizetype start, qsizetype length) {
        const char32_t first = QStringView(lower).mid(start, length).toUcs4().value(0);
        if (isCategory(first, U_GC_L_MASK | U_GC_N_MASK))
            result.append(QStringView(lower).mid(start, length));
    });
    return result;
}

QString trimmingPunctuationAndSymbols(const QString& text)
{
    const QList<uint> codePoints = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codePoints.size();
    const uint32_t mask = U_GC_P_MASK | U_GC_S_MASK;
    while (begin < end && isCategory(codePoints[begin], mask))
        ++begin;
    while (end > begin && isCategory(codePoints[end - 1], mask))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()) + begin, end - begin);
}

bool containsLetter(const QString& text)
{
    for (const uint codePoint : text.toUcs4()) {
        if (isCategory(codePoint, U_GC_L_MASK))
            return true;
    }
    return false;
}

bool isAllAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

qsizetype letterOrDigitScalarCount(const QString& text, bool* anyNonAscii)
{
    qsizetype count = 0;
    bool nonAscii = false;
    for (const uint codePoint : text.toUcs4()) {
        if (isCategory(codePoint, U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) {
            ++count;
            nonAscii = nonAscii || codePoint > 0x7F;
        }
    }
    if (anyNonAscii)
        *anyNonAscii = nonAscii;
    return count;
}

} // namespace VisualText
