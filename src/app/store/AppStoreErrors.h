#pragma once

#include <QString>

#include <exception>

namespace AppStoreErrors {

// The readable message of the exception in flight (call inside a catch block): a
// PersistenceError's description, a standard exception's text, else a fixed text.
QString describeCurrent();

} // namespace AppStoreErrors
