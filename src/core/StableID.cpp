#include "core/StableID.h"

#include <QDateTime>

#include <array>

namespace StableID {

namespace {

constexpr std::uint64_t offsetBasis = 0xCBF29CE484222325ULL;
constexpr std::uint64_t prime = 0x100000001B3ULL;

std::uint64_t hashBytes(std::uint64_t hash, const char* bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= prime;
    }
    return hash;
}

} // namespace

std::uint64_t fnv1a64(const QByteArray& utf8)
{
    return hashBytes(offsetBasis, utf8.constData(), utf8.size());
}

std::uint64_t fnv1a64(const QString& text) { return fnv1a64(text.toUtf8()); }

QUuid uuid(const QString& ns, const QStringList& parts)
{
    QByteArray joined = ns.toUtf8();
    for (const QString& part : parts) {
        joined.append('|');
        joined.append(part.toUtf8());
    }
    const std::uint64_t first = fnv1a64(joined);
    // The second hash continues over "Pallamo|" + joined without building the text.
    static const QByteArray prefix("Pallamo|");
    const std::uint64_t second = hashBytes(
        hashBytes(offsetBasis, prefix.constData(), prefix.size()), joined.constData(), joined.size());

    std::array<uchar, 16> bytes {};
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<uchar>(first >> (56 - 8 * i));
        bytes[static_cast<size_t>(8 + i)] = static_cast<uchar>(second >> (56 - 8 * i));
    }
    bytes[6] = static_cast<uchar>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<uchar>((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), 16));
}

QString secondsText(const QDateTime& moment)
{
    // As "%.3f" of the seconds as a double prints them (exact for every millisecond count a
    // date can have), without the formatter.
    const qint64 ms = moment.toMSecsSinceEpoch();
    const quint64 magnitude = ms < 0 ? 0 - static_cast<quint64>(ms) : static_cast<quint64>(ms);
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* at = end;
    quint64 fraction = magnitude % 1000;
    for (int i = 0; i < 3; ++i) {
        *--at = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    *--at = '.';
    quint64 whole = magnitude / 1000;
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (ms < 0)
        *--at = '-';
    return QString::fromLatin1(at, end - at);
}

} // namespace StableID
