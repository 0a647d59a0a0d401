#include "core/planning/ProjectCatalogOrdering.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace ProjectCatalogOrdering {

std::vector<ProjectCatalogRecord> sorted(std::vector<Entry> entries, const QString& localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(localeName.toUtf8().constData()), status));
    if (U_SUCCESS(status))
        collator->setStrength(icu::Collator::SECONDARY); // ignores case, keeps accents
    else
        collator.reset();

    auto compareNames = [&](const QString& a, const QString& b) {
        if (!collator)
            return QString::compare(a, b, Qt::CaseInsensitive);
        UErrorCode error = U_ZERO_ERROR;
        const auto ua = icu::UnicodeString(reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()));
        const auto ub = icu::UnicodeString(reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
        return static_cast<int>(collator->compare(ua, ub, error));
    };
    // A project without a sort index takes the largest one, so it ties by name with a
    // project that stores that index.
    constexpr std::int64_t unsorted = std::numeric_limits<std::int64_t>::max();
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const std::int64_t first = a.sortIndex.value_or(unsorted);
        const std::int64_t second = b.sortIndex.value_or(unsorted);
        if (first != second)
            return first < second;
        return compareNames(a.record.name, b.record.name) < 0;
    });

    std::vector<ProjectCatalogRecord> result;
    result.reserve(entries.size());
    for (Entry& entry : entries)
        result.push_back(std::move(entry.record));
    return result;
}

} // namespace ProjectCatalogOrdering
