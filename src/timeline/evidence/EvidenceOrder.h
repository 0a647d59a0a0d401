#pragma once

#include "core/CapturedActivityEvent.h"

#include <QList>
#include <QString>

#include <optional>

// Keys and text order shared by the evidence passes.
namespace TimeBlockEvidenceProjector {

// The bundle identifier exactly as stored when present (even empty), otherwise the
// trimmed application name.
inline QString applicationKey(const CapturedActivityEvent& event, const QString& trimmedName)
{
    return event.bundleId ? *event.bundleId : trimmedName;
}

// The standard string order: Unicode scalar values after canonical normalisation,
// case-sensitive. Computed once per entry, compared many times.
struct OrderKey {
    QList<uint> scalars;

    static OrderKey of(const QString& text)
    {
        return { text.normalized(QString::NormalizationForm_C).toUcs4() };
    }
    friend bool operator<(const OrderKey& a, const OrderKey& b)
    {
        return std::lexicographical_compare(a.scalars.begin(), a.scalars.end(), b.scalars.begin(), b.scalars.end());
    }
    friend bool operator==(const OrderKey&, const OrderKey&) = default;
};

inline bool isApplicationEvent(const CapturedActivityEvent& event)
{
    return event.eventType == CapturedActivityEventType::appActive
        || event.eventType == CapturedActivityEventType::urlActive;
}

} // namespace TimeBlockEvidenceProjector
