#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>

// Deterministic identifiers for derived records: the same namespace and parts always
// give the same UUID, so selections, rows and tasks keep following a record across
// refreshes and restarts. Keep "|" out of namespaces: it is the unescaped separator.
namespace StableID {

std::uint64_t fnv1a64(const QByteArray& utf8);
std::uint64_t fnv1a64(const QString& text);
QUuid uuid(const QString& ns, const QStringList& parts);

// Seconds since 1970 with three decimals ("%.3f"), the form identifiers embed moments in.
QString secondsText(const QDateTime& moment);

} // namespace StableID
