#include "core/DesignTokenRGBA.h"

#include <QString>

#include <stdexcept>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

DesignTokenRGBA DesignTokenRGBA::fromHex(QStringView hex)
{
    qsizetype begin = 0;
    qsizetype end = hex.size();
    while (begin < end && !hex.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !hex.at(end - 1).isLetterOrNumber())
        --end;
    const QStringView digits = hex.mid(begin, end - begin);

    if (digits.size() != 6 && digits.size() != 8)
        throw std::invalid_argument("Colour text needs 6 or 8 hexadecimal digits: " + hex.toString().toStdString());
    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            throw std::invalid_argument("Colour text is not hexadecimal: " + hex.toString().toStdString());
        value = (value << 4) | static_cast<quint32>(digit);
    }

    const auto byteAt = [value](int shift) { return static_cast<double>((value >> shift) & 0xFF) / 255.0; };
    if (digits.size() == 6)
        return { byteAt(16), byteAt(8), byteAt(0), 1.0 };
    return { byteAt(24), byteAt(16), byteAt(8), byteAt(0) };
}
