#pragma once

#include "core/Evidence.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The rows of the visual-evidence tab, made from the projection's outbound evidence.
namespace TimeBlockVisualEvidencePresentation {

struct Item {
    // A row's identity: two items that differ only in role, duration or count share it.
    struct ID {
        EvidenceKind kind = EvidenceKind::visualIdentity;
        QString title;
        QString sourceApp;
        std::optional<QString> appBundleID;
        friend bool operator==(const ID&, const ID&) = default;
    };

    EvidenceKind kind = EvidenceKind::visualIdentity;
    QString title;
    QString sourceApp;
    std::optional<QString> appBundleID;
    QString roleText;
    std::optional<double> duration; // seconds
    std::optional<std::int64_t> sampleCount;

    ID id() const { return { kind, title, sourceApp, appBundleID }; }
    friend bool operator==(const Item&, const Item&) = default;
};

size_t qHash(const Item::ID& id, size_t seed = 0);

// One item per visual summary, in the projection's order, repetitions kept: "产品线索" for a
// product identity, "候选主题" for a work topic; the source application is the summary's
// detail, "未知 App" when it has none.
std::vector<Item> items(const TimeBlockEvidenceProjection& projection);

// The row's second line: source application · role [· duration] [· count with " 条记录"
// beside a duration, " 次观察" without].
QString summary(const Item& item);

} // namespace TimeBlockVisualEvidencePresentation
