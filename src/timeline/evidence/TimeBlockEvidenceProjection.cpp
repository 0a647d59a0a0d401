#include "timeline/evidence/TimeBlockEvidenceProjection.h"

const TimeBlockEvidenceProjection& TimeBlockEvidenceProjection::empty()
{
    static const TimeBlockEvidenceProjection value {};
    return value;
}
