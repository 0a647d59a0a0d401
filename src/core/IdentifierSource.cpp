#include "core/IdentifierSource.h"

QUuid randomIdentifier() { return QUuid::createUuid(); }
