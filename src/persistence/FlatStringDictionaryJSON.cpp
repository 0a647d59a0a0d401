#include "persistence/FlatStringDictionaryJSON.h"

#include <QByteArray>

namespace FlatStringDictionaryJSON {

namespace {

class Scanner {
public:
    explicit Scanner(QByteArrayView text) : m_at(text.data()), m_end(text.data() + text.size()) { }

    bool atEnd() const { return m_at == m_end; }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    bool consume(char c)
    {
        skipSpace();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    // One string with its quotes; control characters, \u escapes and invalid UTF-8 are
    // left to the general reader.
    std::optional<QString> string()
    {
        if (!consume('"'))
            return std::nullopt;
        const char* start = m_at;
        bool ascii = true;
        bool escaped = false;
        while (m_at != m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"')
                break;
            if (c < 0x20)
                return std::nullopt;
            if (c >= 0x80)
                ascii = false;
            if (c == '\\') {
                escaped = true;
                if (++m_at == m_end)
                    return std::nullopt;
            }
            ++m_at;
        }
        if (m_at == m_end)
            return std::nullopt;
        const QByteArrayView raw(start, m_at - start);
        ++m_at;
        if (!ascii && !raw.isValidUtf8())
            return std::nullopt;
        if (!escaped)
            return QString::fromUtf8(raw);
        return unescaped(raw);
    }

private:
    static std::optional<QString> unescaped(QByteArrayView raw)
    {
        QByteArray text;
        text.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c != '\\') {
                text.append(c);
                continue;
            }
            switch (raw[++i]) {
            case '"': text.append('"'); break;
            case '\\': text.append('\\'); break;
            case '/': text.append('/'); break;
            case 'b': text.append('\b'); break;
            case 'f': text.append('\f'); break;
            case 'n': text.append('\n'); break;
            case 'r': text.append('\r'); break;
            case 't': text.append('\t'); break;
            default: return std::nullopt; // \u and anything invalid
            }
        }
        return QString::fromUtf8(text);
    }

    const char* m_at;
    const char* m_end;
};

} // namespace

std::optional<std::map<QString, QString>> decode(QByteArrayView utf8)
{
    Scanner scanner(utf8);
    if (!scanner.consume('{'))
        return std::nullopt;
    std::map<QString, QString> result;
    if (!scanner.consume('}')) {
        for (;;) {
            auto key = scanner.string();
            if (!key || !scanner.consume(':'))
                return std::nullopt;
            auto value = scanner.string();
            if (!value)
                return std::nullopt;
            if (!result.emplace(std::move(*key), std::move(*value)).second)
                return std::nullopt; // which repeat wins is the general reader's rule
            if (scanner.consume(','))
                continue;
            if (scanner.consume('}'))
                break;
            return std::nullopt;
        }
    }
    scanner.skipSpace();
    if (!scanner.atEnd())
        return std::nullopt;
    return result;
}

} // namespace FlatStringDictionaryJSON
