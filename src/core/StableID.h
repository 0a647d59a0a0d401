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

// The same identifier as uuid(ns, parts), built part by part without joining the texts:
// for paths that name thousands of records per refresh.
class Hasher {
public:
    explicit Hasher(QStringView ns);
    // Appends "|" and the part's UTF-8.
    Hasher& add(QStringView part);
    Hasher& add(QLatin1StringView part);
    // Appends "|" and secondsText of the moment given in milliseconds since 1970.
    Hasher& addSeconds(qint64 msSinceEpoch);
    // Appends "|" and the identifier's text as Json::uuidText writes it (upper case, no braces).
    Hasher& addUuid(const QUuid& id);
    QUuid uuid() const;

private:
    void bytes(const char* data, qsizetype size);
    void text(QStringView part);

    std::uint64_t m_first;
    std::uint64_t m_second;
};

// Seconds since 1970 with three decimals ("%.3f"), the form identifiers embed moments in.
QString secondsText(const QDateTime& moment);

} // namespace StableID
