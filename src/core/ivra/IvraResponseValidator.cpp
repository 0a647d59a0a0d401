#include "core/ivra/IvraResponseValidator.h"

#include "core/ivra/IvraPrivacyBoundary.h"
#include "core/ivra/IvraText.h"

#include <QRegularExpression>

#include <set>

namespace IvraProvenanceValueValidator {

namespace {
bool matches(const QString& text, const QRegularExpression& pattern)
{
    return IvraText::length(text) <= 120 && pattern.match(text).hasMatch();
}
} // namespace

bool isModelIdentifier(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._:/+-]*$"));
    return matches(text, pattern);
}

bool isFallbackCode(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._:;-]*$"));
    return matches(text, pattern);
}

} // namespace IvraProvenanceValueValidator

namespace {

[[noreturn]] void fail(IvraContractError error)
{
    throw IvraContractFailure(error);
}

bool tokenCountFits(const std::optional<std::int64_t>& count)
{
    return !count || (*count >= 0 && *count <= 10'000'000);
}

} // namespace

IvraMessageSource messageSourceOf(const IvraLocalSourceReference& reference)
{
    using Case = IvraLocalSourceReference::Case;
    switch (reference.referenceCase) {
    case Case::timeBlock:
        return { IvraSourceKind::timeBlock, Json::uuidText(reference.id) };
    case Case::todo:
        return { IvraSourceKind::todo, Json::uuidText(reference.id) };
    case Case::project:
        return { IvraSourceKind::project, Json::uuidText(reference.id) };
    case Case::dailyReview:
        return { IvraSourceKind::dailyReview, reference.key };
    case Case::weeklyFeedback:
        return { IvraSourceKind::weeklyFeedback, reference.key };
    case Case::surface:
        break;
    }
    return { IvraSourceKind::surface, Json::enumName(reference.anchor) };
}

IvraNavigationResolver::IvraNavigationResolver(std::shared_ptr<const IvraNavigationAvailability> availability)
    : m_availability(std::move(availability))
{
}

IvraResolvedNavigation IvraNavigationResolver::resolve(
    const IvraResponseNavigation& navigation, const IvraRequestSourceMap& sourceMap) const
{
    const auto& ids = navigation.sourceIds;
    if (ids.empty() || ids.size() > 8 || std::set<QString>(ids.begin(), ids.end()).size() != ids.size())
        fail(IvraContractError::invalidNavigation);
    const QString label = IvraText::normalized(navigation.label, 81);
    IvraPrivacyBoundary::validate(navigation.label);
    const qsizetype length = IvraText::length(label);
    if (length < 1 || length > 80)
        fail(IvraContractError::invalidNavigation);
    IvraResolvedNavigation resolved { label, {} };
    for (const QString& id : ids) {
        const auto found = sourceMap.referencesByID.find(id);
        if (found == sourceMap.referencesByID.end())
            fail(IvraContractError::invalidNavigation);
        IvraReadOnlyNavigationTarget target { found->second };
        if (!m_availability || !m_availability->isAvailable(target))
            fail(IvraContractError::invalidNavigation);
        resolved.targets.push_back(std::move(target));
    }
    return resolved;
}

IvraResponseValidator::IvraResponseValidator(IvraNavigationResolver resolver)
    : m_resolver(std::move(resolver))
{
}

IvraValidatedResponse IvraResponseValidator::validate(
    const IvraContractResponse& response, const IvraContractRequest& request, const IvraRequestSourceMap& sourceMap) const
{
    if (response.requestId != request.requestId || response.turnId != request.turnId)
        fail(IvraContractError::identityMismatch);
    const IvraResponseProvenance& received = response.provenance;
    if (response.source != QLatin1String("onlineAI") || received.routeVersion != QLatin1String("ivra-turns-v1")
        || received.modelVersion.isEmpty())
        fail(IvraContractError::invalidProvenance);

    IvraResponseProvenance provenance = received;
    provenance.modelVersion = IvraText::normalized(received.modelVersion, 121);
    if (received.fallbackReason)
        provenance.fallbackReason = IvraText::normalized(*received.fallbackReason, 241);
    IvraPrivacyBoundary::validate(received.modelVersion);
    if (received.fallbackReason)
        IvraPrivacyBoundary::validate(*received.fallbackReason);
    if (!IvraProvenanceValueValidator::isModelIdentifier(provenance.modelVersion)
        || (provenance.fallbackReason && !IvraProvenanceValueValidator::isFallbackCode(*provenance.fallbackReason)))
        fail(IvraContractError::invalidProvenance);
    if (!tokenCountFits(received.promptTokens) || !tokenCountFits(received.outputTokens))
        fail(IvraContractError::invalidProvenance);

    if (response.segments.empty() || response.segments.size() > 6 || response.navigation.size() > 2)
        fail(IvraContractError::invalidSegments);

    std::set<QString> known;
    for (const IvraContextSource& source : request.context.sources)
        known.insert(source.id);
    for (const IvraContextUserText& userText : request.context.userTexts)
        known.insert(userText.id);

    IvraValidatedResponse validated;
    for (const IvraResponseSegment& segment : response.segments) {
        QString text = IvraText::normalized(segment.text, 321);
        const qsizetype length = IvraText::length(text);
        if (length < 1 || length > 320)
            fail(IvraContractError::invalidSegments);
        std::vector<QString> retained;
        for (const QString& id : segment.sourceIds) {
            if (retained.size() < 8 && known.contains(id)
                && std::find(retained.begin(), retained.end(), id) == retained.end())
                retained.push_back(id);
        }
        validated.segments.push_back({ segment.kind, std::move(text), std::move(retained) });
    }

    for (const IvraResponseNavigation& navigation : response.navigation) {
        try {
            validated.navigation.push_back(m_resolver.resolve(navigation, sourceMap));
        } catch (...) {
            // An offer that cannot be resolved is left out; the answer stands.
        }
    }

    std::vector<IvraLocalSourceReference> cited;
    for (const IvraResponseSegment& segment : validated.segments) {
        for (const QString& id : segment.sourceIds) {
            const auto found = sourceMap.referencesByID.find(id);
            if (found != sourceMap.referencesByID.end()
                && std::find(cited.begin(), cited.end(), found->second) == cited.end())
                cited.push_back(found->second);
        }
    }
    for (const IvraLocalSourceReference& reference : cited)
        validated.sources.push_back(messageSourceOf(reference));

    QStringList texts;
    for (const IvraResponseSegment& segment : validated.segments)
        texts << segment.text;
    validated.body = texts.join(QStringLiteral("\n\n"));
    validated.provenance = std::move(provenance);
    return validated;
}
