#include "core/StableID.h"

#include <QDateTime>

#include <algorithm>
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

Hasher::Hasher(QStringView ns)
    : m_first(offsetBasis)
    // The second hash runs over "Pallamo|" before the same text.
    , m_second(hashBytes(offsetBasis, "Pallamo|", 8))
{
    text(ns);
}

void Hasher::bytes(const char* data, qsizetype size)
{
    std::uint64_t first = m_first;
    std::uint64_t second = m_second;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        first = (first ^ byte) * prime;
        second = (second ^ byte) * prime;
    }
    m_first = first;
    m_second = second;
}

void Hasher::text(QStringView part)
{
    // ASCII goes through a small buffer; anything else through Qt's own UTF-8, so lone
    // surrogates and the like come out exactly as toUtf8 writes them.
    char buffer[64];
    qsizetype used = 0;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t unit = part[i].unicode();
        if (unit >= 0x80) {
            bytes(buffer, used);
            const QByteArray rest = part.mid(i).toUtf8();
            bytes(rest.constData(), rest.size());
            return;
        }
        buffer[used++] = static_cast<char>(unit);
        if (used == sizeof buffer) {
            bytes(buffer, used);
            used = 0;
        }
    }
    bytes(buffer, used);
}

Hasher& Hasher::add(QStringView part)
{
    bytes("|", 1);
    text(part);
    return *this;
}

Hasher& Hasher::add(QLatin1StringView part)
{
    bytes("|", 1);
    const bool ascii = std::all_of(
        part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        bytes(part.data(), part.size());
    } else {
        const QByteArray utf8 = QString(part).toUtf8();
        bytes(utf8.constData(), utf8.size());
    }
    return *this;
}

namespace {

// secondsText's characters, written backwards from `end`; returns where they start.
char* writeSeconds(qint64 ms, char* end)
{
    const quint64 magnitude = ms < 0 ? 0 - static_cast<quint64>(ms) : static_cast<quint64>(ms);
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
    return at;
}

} // namespace

Hasher& Hasher::addSeconds(qint64 msSinceEpoch)
{
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* at = writeSeconds(msSinceEpoch, end);
    bytes("|", 1);
    bytes(at, end - at);
    return *this;
}

Hasher& Hasher::addUuid(const QUuid& id)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // The 16 bytes in their written (big-endian) order.
    const uchar bytes[16] = { static_cast<uchar>(id.data1 >> 24), static_cast<uchar>(id.data1 >> 16),
        static_cast<uchar>(id.data1 >> 8), static_cast<uchar>(id.data1), static_cast<uchar>(id.data2 >> 8),
        static_cast<uchar>(id.data2), static_cast<uchar>(id.data3 >> 8), static_cast<uchar>(id.data3), id.data4[0],
        id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7] };
    char text[37];
    char* out = text;
    *out++ = '|';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 0x0F];
    }
    this->bytes(text, out - text);
    return *this;
}

QUuid Hasher::uuid() const
{
    std::array<uchar, 16> bytes {};
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<uchar>(m_first >> (56 - 8 * i));
        bytes[static_cast<size_t>(8 + i)] = static_cast<uchar>(m_second >> (56 - 8 * i));
    }
    bytes[6] = static_cast<uchar>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<uchar>((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), 16));
}

QUuid uuid(const QString& ns, const QStringList& parts)
{
    Hasher hasher(ns);
    for (const QString& part : parts)
        hasher.add(part);
    return hasher.uuid();
}

QString secondsText(const QDateTime& moment)
{
    // As "%.3f" of the seconds as a double prints them (exact for every millisecond count a
    // date can have), without the formatter.
    char buffer[32];
    char* end = buffer + sizeof buffer;
    const char* at = writeSeconds(moment.toMSecsSinceEpoch(), end);
    return QString::fromLatin1(at, end - at);
}

} // namespace StableID
