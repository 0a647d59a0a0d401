#include "core/planning/ProjectCatalogOrdering.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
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
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.sortIndex != b.sortIndex) {
            if (!a.sortIndex || !b.sortIndex)
                return a.sortIndex.has_value();
            return *a.sortIndex < *b.sortIndex;
        }
        return compareNames(a.record.name, b.record.name) < 0;
    });

    std::vector<ProjectCatalogRecord> result;
    result.reserve(entries.size());
    for (Entry& entry : entries)
        result.push_back(std::move(entry.record));
    return result;
}

} // namespace ProjectCatalogOrdering
