#include "core/text/LocalizedTextOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <utility>
#include <vector>

struct LocalizedTextOrder::Collator {
    std::shared_ptr<const icu::Collator> collator;
};

namespace {

std::shared_ptr<const icu::Collator> madeCollator(const QString& localeName, LocalizedTextOrder::Digits digits)
{
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(localeName.toUtf8().constData()), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator) {
        collator->setStrength(icu::Collator::SECONDARY); // ignores case
        status = U_ZERO_ERROR;
        collator->setAttribute(
            UCOL_NUMERIC_COLLATION, digits == LocalizedTextOrder::Digits::byValue ? UCOL_ON : UCOL_OFF, status);
    }
    return collator;
}

// Making a collator costs more than a day summary's whole sort; one per locale is kept for
// each thread (never changed once made, so it orders as a new one would).
std::shared_ptr<const icu::Collator> collatorFor(const QString& localeName, LocalizedTextOrder::Digits digits)
{
    struct Made {
        QString localeName;
        LocalizedTextOrder::Digits digits;
        std::shared_ptr<const icu::Collator> collator;
    };
    thread_local std::vector<Made> made;
    for (const Made& entry : made) {
        if (entry.localeName == localeName && entry.digits == digits)
            return entry.collator;
    }
    constexpr std::size_t capacity = 8;
    if (made.size() >= capacity)
        made.erase(made.begin());
    made.push_back({ localeName, digits, madeCollator(localeName, digits) });
    return made.back().collator;
}

} // namespace

LocalizedTextOrder::LocalizedTextOrder(const QString& localeName, Digits digits)
    : m_collator(std::make_unique<Collator>(Collator { collatorFor(localeName, digits) }))
{
}

LocalizedTextOrder::~LocalizedTextOrder() = default;

int LocalizedTextOrder::compare(const QString& a, const QString& b) const
{
    if (!m_collator->collator)
        return QString::compare(a, b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const auto ua = icu::UnicodeString(reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()));
    const auto ub = icu::UnicodeString(reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
    const UCollationResult result = m_collator->collator->compare(ua, ub, status);
    if (U_FAILURE(status))
        return QString::compare(a, b, Qt::CaseInsensitive);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

QString foldedForComparison(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        stripped.append(c);
    }
    return stripped.toCaseFolded().normalized(QString::NormalizationForm_C);
}
