#include "core/ivra/IvraProjectionEncoder.h"

#include "core/ivra/IvraPrivacyBoundary.h"
#include "core/ivra/IvraText.h"
#include "core/text/CanonicalJSON.h"

#include <QRegularExpression>

#include <unordered_map>
#include <unordered_set>

namespace IvraCanonicalProjectionEncoder {

namespace {

using ReferenceSet = std::unordered_set<IvraLocalSourceReference, IvraLocalSourceReferenceHash>;
using ReferenceIDs = std::unordered_map<IvraLocalSourceReference, QString, IvraLocalSourceReferenceHash>;

[[noreturn]] void refuse()
{
    throw IvraContractFailure(IvraContractError::invalidProjection);
}

int capOf(IvraContextSourceKind kind)
{
    switch (kind) {
    case IvraContextSourceKind::timeBlock:
    case IvraContextSourceKind::todo:
        return 40;
    case IvraContextSourceKind::project:
        return 20;
    case IvraContextSourceKind::dailyReview:
    case IvraContextSourceKind::weeklyFeedback:
        return 7;
    case IvraContextSourceKind::surface:
        break;
    }
    return 1;
}

QChar letterOf(IvraContextSourceKind kind)
{
    switch (kind) {
    case IvraContextSourceKind::timeBlock:
        return QLatin1Char('b');
    case IvraContextSourceKind::todo:
        return QLatin1Char('t');
    case IvraContextSourceKind::project:
        return QLatin1Char('p');
    case IvraContextSourceKind::dailyReview:
        return QLatin1Char('r');
    case IvraContextSourceKind::weeklyFeedback:
        return QLatin1Char('w');
    case IvraContextSourceKind::surface:
        break;
    }
    return QLatin1Char('s');
}

QString sendable(const QString& text, qsizetype limit)
{
    return IvraText::normalized(IvraPrivacyBoundary::redacted(text), limit);
}

// The ids of an item's references; none when every reference named a dropped source.
std::optional<std::vector<QString>> mapped(const std::vector<IvraLocalSourceReference>& references,
    const ReferenceIDs& mapping, const ReferenceSet& dropped, bool requireSource)
{
    if (static_cast<qsizetype>(references.size()) > maximumReferences)
        refuse();
    if (requireSource && references.empty())
        refuse();
    std::vector<QString> ids;
    for (std::size_t i = 0; i < references.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (references[j] == references[i])
                refuse();
        }
        if (const auto found = mapping.find(references[i]); found != mapping.end())
            ids.push_back(found->second);
        else if (!dropped.contains(references[i]))
            refuse();
    }
    if (ids.empty() && !references.empty())
        return std::nullopt;
    return ids;
}

QString temporalKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString normalized = IvraText::normalized(key, 32);
    // \d is ASCII here: the pattern runs without Unicode properties.
    if (!pattern.match(normalized).hasMatch())
        refuse();
    return normalized;
}

std::optional<QString> encodedAnchor(const IvraLens& lens, const ReferenceIDs& mapping)
{
    const auto idOf = [&](const IvraLocalSourceReference& reference) {
        const auto found = mapping.find(reference);
        if (found == mapping.end())
            refuse();
        return found->second;
    };
    switch (lens.lensCase) {
    case IvraLens::Case::surface:
        return Json::enumName(lens.surfaceAnchor);
    case IvraLens::Case::today:
    case IvraLens::Case::dailyReview:
    case IvraLens::Case::weeklyFeedback:
        return temporalKey(lens.key);
    case IvraLens::Case::project:
        return idOf(IvraLocalSourceReference::project(lens.projectID));
    case IvraLens::Case::object:
        return idOf(lens.objectAnchor.kind == IvraObjectKind::todo
                ? IvraLocalSourceReference::todo(lens.objectAnchor.id)
                : IvraLocalSourceReference::timeBlock(lens.objectAnchor.id));
    case IvraLens::Case::free:
        break;
    }
    return std::nullopt;
}

} // namespace

IvraAssembledContext encode(const IvraCanonicalContextProjection& projection)
{
    for (const IvraCanonicalContextSource& source : projection.sources) {
        if (source.kind != sourceKindOf(source.reference))
            refuse();
    }

    std::unordered_map<IvraContextSourceKind, int> keptPerKind;
    std::vector<const IvraCanonicalContextSource*> kept;
    std::vector<const IvraCanonicalContextSource*> boundedOut;
    for (const IvraCanonicalContextSource& source : projection.sources) {
        int& count = keptPerKind[source.kind];
        if (count < capOf(source.kind) && static_cast<qsizetype>(kept.size()) < maximumSources) {
            ++count;
            kept.push_back(&source);
        } else {
            boundedOut.push_back(&source);
        }
    }

    IvraAssembledContext result;
    IvraContextSnapshot& snapshot = result.snapshot;
    ReferenceIDs mapping;
    std::unordered_map<IvraContextSourceKind, int> numbers;
    snapshot.sources.reserve(kept.size());
    for (const IvraCanonicalContextSource* source : kept) {
        const QString id = letterOf(source->kind) + QString::number(++numbers[source->kind]);
        if (!mapping.emplace(source->reference, id).second)
            refuse();
        result.sourceMap.referencesByID.emplace(id, source->reference);
        IvraContextSource wire { id, source->kind, source->state, {} };
        const std::size_t fieldCount = std::min<std::size_t>(source->fields.size(), maximumFields);
        wire.fields.reserve(fieldCount);
        for (std::size_t i = 0; i < fieldCount; ++i) {
            const IvraContextField& field = source->fields[i];
            wire.fields.push_back(
                { field.key, sendable(field.value, field.isUserAuthored ? 480 : 320), field.isUserAuthored });
        }
        snapshot.sources.push_back(std::move(wire));
    }
    ReferenceSet dropped;
    for (const IvraCanonicalContextSource* source : boundedOut) {
        if (!mapping.contains(source->reference))
            dropped.insert(source->reference);
    }

    for (const IvraCanonicalContextFact& fact : projection.facts) {
        if (static_cast<qsizetype>(snapshot.facts.size()) >= maximumFacts)
            break;
        if (auto ids = mapped(fact.references, mapping, dropped, true))
            snapshot.facts.push_back({ sendable(fact.text, 320), std::move(*ids) });
    }
    for (const IvraCanonicalUserText& userText : projection.userTexts) {
        if (static_cast<qsizetype>(snapshot.userTexts.size()) >= maximumUserTexts)
            break;
        auto ids = mapped(userText.references, mapping, dropped, false);
        snapshot.userTexts.push_back({ QLatin1Char('u') + QString::number(snapshot.userTexts.size() + 1),
            sendable(userText.text, 480), ids.value_or(std::vector<QString>()) });
    }
    for (const IvraCanonicalUncertainty& entry : projection.uncertainty) {
        if (static_cast<qsizetype>(snapshot.uncertainty.size()) >= maximumUncertainty)
            break;
        if (auto ids = mapped(entry.references, mapping, dropped, false))
            snapshot.uncertainty.push_back({ sendable(entry.text, 320), std::move(*ids) });
    }

    snapshot.anchor = encodedAnchor(projection.resolvedLens, mapping);
    snapshot.lensKind = projection.resolvedLens.kind();
    snapshot = assigningRevision(std::move(snapshot));
    return result;
}

IvraContextSnapshot assigningRevision(IvraContextSnapshot snapshot)
{
    snapshot.revision.clear();
    snapshot.revision = CanonicalJSON::sha256Hex(canonicalSnapshotBytes(snapshot));
    return snapshot;
}

// The bytes `canonicalBytes(snapshot.toJson())` gives, written straight from the record with
// the keys of each object in their sorted order.
QByteArray canonicalSnapshotBytes(const IvraContextSnapshot& snapshot)
{
    QByteArray out;
    out.reserve(4096);
    const auto string = [&](const QString& text) { out += CanonicalJSON::encodeString(text); };
    const auto ids = [&](const std::vector<QString>& list) {
        out += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            string(list[i]);
        }
        out += ']';
    };
    const auto each = [&](const auto& list, const auto& write) {
        out += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            write(list[i]);
        }
        out += ']';
    };
    out += '{';
    if (snapshot.anchor) {
        out += "\"anchor\":";
        string(*snapshot.anchor);
        out += ',';
    }
    out += "\"facts\":";
    each(snapshot.facts, [&](const IvraContextFact& fact) {
        out += "{\"sourceIds\":";
        ids(fact.sourceIds);
        out += ",\"text\":";
        string(fact.text);
        out += '}';
    });
    out += ",\"lensKind\":";
    string(snapshot.lensKind);
    out += ",\"revision\":";
    string(snapshot.revision);
    out += ",\"sources\":";
    each(snapshot.sources, [&](const IvraContextSource& source) {
        out += "{\"fields\":";
        each(source.fields, [&](const IvraContextField& field) {
            out += field.isUserAuthored ? "{\"isUserAuthored\":true,\"key\":" : "{\"isUserAuthored\":false,\"key\":";
            string(Json::enumName(field.key));
            out += ",\"value\":";
            string(field.value);
            out += '}';
        });
        out += ",\"id\":";
        string(source.id);
        out += ",\"kind\":";
        string(Json::enumName(source.kind));
        out += ",\"state\":";
        string(Json::enumName(source.state));
        out += '}';
    });
    out += ",\"uncertainty\":";
    each(snapshot.uncertainty, [&](const IvraContextUncertainty& entry) {
        out += "{\"sourceIds\":";
        ids(entry.sourceIds);
        out += ",\"text\":";
        string(entry.text);
        out += '}';
    });
    out += ",\"userTexts\":";
    each(snapshot.userTexts, [&](const IvraContextUserText& userText) {
        out += "{\"id\":";
        string(userText.id);
        out += ",\"sourceIds\":";
        ids(userText.sourceIds);
        out += ",\"text\":";
        string(userText.text);
        out += '}';
    });
    out += '}';
    return out;
}

QByteArray canonicalBytes(const QJsonObject& object)
{
    // The records hold no numbers but integers, so the canonical form always exists.
    return CanonicalJSON::encode(object).value_or(QByteArray());
}

} // namespace IvraCanonicalProjectionEncoder
