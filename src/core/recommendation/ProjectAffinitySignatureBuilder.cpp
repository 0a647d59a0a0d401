#include "core/recommendation/ProjectAffinitySignature.h"

ProjectAffinitySignature ProjectAffinitySignature::make(const std::vector<CapturedActivityOverlap>&, double blockDuration)
{
    ProjectAffinitySignature signature;
    signature.evidenceVersion = currentEvidenceVersion;
    signature.observedDuration = 0;
    signature.blockDuration = blockDuration;
    return signature;
}

QString ProjectAffinitySignature::normalizedToken(const QString& text)
{
    return text;
}

std::vector<QString> ProjectAffinitySignature::normalizedTitleSubjects(const QString&, const QString&)
{
    return {};
}

bool ProjectAffinitySignature::looksLikeDate(const QString&)
{
    return false;
}

bool ProjectAffinitySignature::looksLikeAppSuffix(const QString&, const QString&)
{
    return false;
}
