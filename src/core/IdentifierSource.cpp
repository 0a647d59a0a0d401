#include "core/IdentifierSource.h"

#include "core/SecureRandom.h"

QUuid randomIdentifier() { return SecureRandom::uuid(); }
