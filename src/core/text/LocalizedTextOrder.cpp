#include "core/text/LocalizedTextOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

struct LocalizedTextOrder::Collator {
    std::unique_ptr<icu::Collator> collator;
};

LocalizedTextOrder::LocalizedTextOrder(const QString& localeName)
    : m_collator(std::make_unique<Collator>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator->collator.reset(
        icu::Collator::createInstance(icu::Locale(localeName.toUtf8().constData()), status));
    if (U_FAILURE(status) || !m_collator->collator) {
        status = U_ZERO_ERROR;
        m_collator->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (m_collator->collator) {
        m_collator->collator->setStrength(icu::Collator::SECONDARY); // ignores case
        status = U_ZERO_ERROR;
        m_collator->collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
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
