#include "platform/linux/CompoundText.h"

#include <unicode/ucnv.h>

#include <memory>

namespace CompoundText {

namespace {

// A character set as the escape sequences designate it; the converter takes the bytes
// in their 8-bit (EUC or ISO 8859) form.
struct Charset {
    const char* converter = nullptr; // nullptr: ASCII
    bool isDoubleByte = false;
};

Charset singleByteRightHalf(char final)
{
    switch (final) {
    case 'A':
        return { "ISO-8859-1" };
    case 'B':
        return { "ISO-8859-2" };
    case 'C':
        return { "ISO-8859-3" };
    case 'D':
        return { "ISO-8859-4" };
    case 'F':
        return { "ISO-8859-7" };
    case 'G':
        return { "ISO-8859-6" };
    case 'H':
        return { "ISO-8859-8" };
    case 'L':
        return { "ISO-8859-5" };
    case 'M':
        return { "ISO-8859-9" };
    default:
        return { "" }; // unknown set: its bytes are dropped
    }
}

Charset doubleByte(char final)
{
    switch (final) {
    case 'A':
        return { "EUC-CN", true }; // GB 2312
    case 'B':
        return { "EUC-JP", true }; // JIS X 0208
    case 'C':
        return { "EUC-KR", true }; // KS C 5601
    default:
        return { "", true };
    }
}

QString convert(const char* converter, const QByteArray& bytes)
{
    if (bytes.isEmpty() || !converter || !*converter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> handle(ucnv_open(converter, &status), &ucnv_close);
    if (U_FAILURE(status))
        return {};
    QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(handle.get(), reinterpret_cast<UChar*>(out.data()),
        static_cast<int32_t>(out.size()), bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return {};
    out.truncate(length);
    return out;
}

} // namespace

QString decode(const QByteArray& bytes)
{
    Charset g0; // ASCII
    Charset g1 = singleByteRightHalf('A');
    QString out;
    QByteArray run; // bytes of one character set, in its 8-bit form
    const char* runConverter = nullptr;
    const auto flush = [&] {
        out += convert(runConverter, run);
        run.clear();
    };
    const auto append = [&](const char* converter, char byte) {
        if (converter != runConverter) {
            flush();
            runConverter = converter;
        }
        run.append(byte);
    };

    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if (byte == 0x1b) {
            const auto at = [&](qsizetype k) { return i + k < size ? bytes.at(i + k) : '\0'; };
            if (at(1) == '(' && at(2)) {
                g0 = Charset {};
                i += 2;
            } else if (at(1) == '-' && at(2)) {
                g1 = singleByteRightHalf(at(2));
                i += 2;
            } else if (at(1) == '$' && (at(2) == '(' || at(2) == ')') && at(3)) {
                (at(2) == '(' ? g0 : g1) = doubleByte(at(3));
                i += 3;
            } else if (at(1) == '$' && at(2) >= 'A' && at(2) <= 'C') {
                g0 = doubleByte(at(2));
                i += 2;
            } else if (at(1) == '%' && at(2) == 'G') {
                // UTF-8 up to the return sequence ESC % @.
                const qsizetype end = bytes.indexOf("\x1b%@", i + 3);
                flush();
                out += QString::fromUtf8(bytes.mid(i + 3, end < 0 ? -1 : end - (i + 3)));
                i = end < 0 ? size : end + 2;
            } else if (at(1) == '%' && at(2) == '/' && i + 5 < size) {
                // An extended segment names its own set; its length covers the name and text.
                const int length = ((static_cast<unsigned char>(at(4)) & 0x7f) << 7)
                    | (static_cast<unsigned char>(at(5)) & 0x7f);
                const QByteArray segment = bytes.mid(i + 6, length);
                const qsizetype nameEnd = segment.indexOf('\x02');
                if (nameEnd > 0) {
                    const QByteArray name = segment.left(nameEnd).toLower();
                    const QByteArray text = segment.mid(nameEnd + 1);
                    flush();
                    if (name.startsWith("iso10646-1") || name.startsWith("utf-8"))
                        out += QString::fromUtf8(text);
                    else if (name.startsWith("big5"))
                        out += convert("Big5", text);
                    else if (name.startsWith("gbk"))
                        out += convert("GBK", text);
                    else if (name.startsWith("gb18030"))
                        out += convert("GB18030", text);
                }
                i += 5 + length;
            } else {
                ++i; // an unknown sequence: skip its introducer
            }
            continue;
        }
        if (byte == 0x9b) { // a direction sequence: CSI ... ]
            while (i + 1 < size && bytes.at(i + 1) != ']')
                ++i;
            ++i;
            continue;
        }
        if (byte == '\t' || byte == '\n') {
            flush();
            runConverter = nullptr;
            out += QChar(byte);
            continue;
        }
        if (byte >= 0x20 && byte < 0x7f) {
            if (!g0.isDoubleByte) {
                flush();
                runConverter = nullptr;
                out += QChar(byte);
            } else if (i + 1 < size) {
                append(g0.converter, static_cast<char>(byte | 0x80));
                append(g0.converter, static_cast<char>(static_cast<unsigned char>(bytes.at(++i)) | 0x80));
            }
            continue;
        }
        if (byte >= 0xa0) {
            if (!g1.isDoubleByte) {
                append(g1.converter, static_cast<char>(byte));
            } else if (i + 1 < size) {
                append(g1.converter, static_cast<char>(byte));
                append(g1.converter, bytes.at(++i));
            }
        }
    }
    flush();
    return out;
}

} // namespace CompoundText
