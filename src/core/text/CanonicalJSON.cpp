#include "core/text/CanonicalJSON.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace CanonicalJSON {

namespace {

// Appends one string literal: runs that need no escape go out as UTF-8 at once; an unpaired
// surrogate is written as U+FFFD.
void appendString(QByteArray& out, QStringView text)
{
    out += '"';
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run)
            out += text.mid(run, end - run).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* escape = nullptr;
        switch (c) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '/':
            escape = "\\/";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        default:
            break;
        }
        if (escape) {
            flush(i);
            out += escape;
            run = i + 1;
        } else if (c < 0x20) {
            flush(i);
            out += "\\u00";
            out += QByteArray::number(uint(c), 16).rightJustified(2, '0');
            run = i + 1;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (QChar::isSurrogate(c)) {
            flush(i);
            out += "\xEF\xBF\xBD";
            run = i + 1;
        }
    }
    flush(text.size());
    out += '"';
}

bool write(const QJsonValue& value, QByteArray& out)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        return true;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return true;
    case QJsonValue::String:
        appendString(out, value.toString());
        return true;
    case QJsonValue::Double: {
        // Qt keeps integers given as integers exactly; write those in decimal.
        if (value.toVariant().typeId() == QMetaType::LongLong) {
            out += QByteArray::number(value.toInteger());
            return true;
        }
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return false;
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out.append(buffer, result.ptr - buffer);
        return true;
    }
    case QJsonValue::Array: {
        out += '[';
        bool first = true;
        for (const QJsonValue& item : value.toArray()) {
            if (!first)
                out += ',';
            first = false;
            if (!write(item, out))
                return false;
        }
        out += ']';
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end(), textLess);
        out += '{';
        bool first = true;
        for (const QString& key : keys) {
            if (!first)
                out += ',';
            first = false;
            appendString(out, key);
            out += ':';
            if (!write(object.value(key), out))
                return false;
        }
        out += '}';
        return true;
    }
    }
    return false;
}

} // namespace

std::optional<QByteArray> encode(const QJsonValue& value)
{
    QByteArray out;
    if (!write(value, out))
        return std::nullopt;
    return out;
}

QByteArray encodeString(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 3 + 2);
    appendString(out, text);
    return out;
}

bool textLess(const QString& a, const QString& b)
{
    // Text below U+0300 is its own composed form and its UTF-16 units are its scalars: compare
    // directly instead of building both composed forms (keys and labels are nearly always so).
    const auto plain = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
    };
    if (plain(a) && plain(b))
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString wholeSecondDate(const QDateTime& moment)
{
    const QDateTime utc = moment.toTimeZone(QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

} // namespace CanonicalJSON
