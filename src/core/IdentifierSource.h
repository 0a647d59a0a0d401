#pragma once

#include <QUuid>

#include <functional>

// Where fresh random identifiers come from. Decision code takes one as an argument so that
// tests can pin the identifiers it makes; the application passes randomIdentifier.
using IdentifierSource = std::function<QUuid()>;

QUuid randomIdentifier();
