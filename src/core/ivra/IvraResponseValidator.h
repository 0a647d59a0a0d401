#pragma once

#include "core/ivra/IvraContractRecords.h"
#include "core/ivra/IvraMessageSource.h"

#include <memory>

// The checks of the texts the service names itself by: ASCII identifiers of at most 120
// characters without spaces.
namespace IvraProvenanceValueValidator {
bool isModelIdentifier(const QString& text);
bool isFallbackCode(const QString& text);
} // namespace IvraProvenanceValueValidator

class IvraNavigationAvailability {
public:
    virtual ~IvraNavigationAvailability() = default;
    virtual bool isAvailable(const IvraReadOnlyNavigationTarget& target) const = 0;
};

// Offers no navigation at all: nothing can be opened from an answer yet.
class IvraDogfoodNavigationAvailability final : public IvraNavigationAvailability {
public:
    bool isAvailable(const IvraReadOnlyNavigationTarget&) const override { return false; }
};

class IvraNavigationResolver {
public:
    explicit IvraNavigationResolver(std::shared_ptr<const IvraNavigationAvailability> availability
        = std::make_shared<IvraDogfoodNavigationAvailability>());
    // Throws invalidNavigation, or invalidProjection for a label the privacy boundary refuses.
    IvraResolvedNavigation resolve(const IvraResponseNavigation& navigation, const IvraRequestSourceMap& sourceMap) const;

private:
    std::shared_ptr<const IvraNavigationAvailability> m_availability;
};

struct IvraValidatedResponse {
    QString body; // the segment texts joined by "\n\n"
    std::vector<IvraResponseSegment> segments;
    std::vector<IvraResolvedNavigation> navigation;
    std::vector<IvraMessageSource> sources; // in order of first citation
    IvraResponseProvenance provenance;

    friend bool operator==(const IvraValidatedResponse&, const IvraValidatedResponse&) = default;
};

// Checks a decoded answer against the request that was sent and its source map; drops what
// may be dropped (unknown or surplus ids, unresolvable navigation), throws for the rest.
class IvraResponseValidator {
public:
    explicit IvraResponseValidator(IvraNavigationResolver resolver = IvraNavigationResolver());
    IvraValidatedResponse validate(const IvraContractResponse& response, const IvraContractRequest& request,
        const IvraRequestSourceMap& sourceMap) const;

private:
    IvraNavigationResolver m_resolver;
};

// The message source of a cited local reference.
IvraMessageSource messageSourceOf(const IvraLocalSourceReference& reference);
