#include "app/account/OAuthQuery.h"

namespace OAuthQuery {

namespace {

bool isKept(unsigned char c, bool inName)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case ':':
    case '@':
    case '/':
    case '?':
        return true;
    case '=':
        return !inName;
    default:
        return false;
    }
}

QByteArray encodeText(const QString& text, bool inName)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (isKept(c, inName)) {
            out.append(char(c));
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0x0F]);
        }
    }
    return out;
}

QString decode(const QByteArray& encoded)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

} // namespace

QByteArray encodeName(const QString& name) { return encodeText(name, true); }

QByteArray encodeValue(const QString& value) { return encodeText(value, false); }

QByteArray encode(const std::vector<Item>& items)
{
    QByteArray out;
    for (const auto& [name, value] : items) {
        if (!out.isEmpty())
            out.append('&');
        out.append(encodeName(name));
        out.append('=');
        out.append(encodeValue(value));
    }
    return out;
}

QUrl withQuery(const QUrl& url, const std::vector<Item>& items)
{
    if (!url.isValid() || url.isRelative())
        return {};
    QByteArray text = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded();
    text.append('?');
    text.append(encode(items));
    if (url.hasFragment()) {
        text.append('#');
        text.append(url.fragment(QUrl::FullyEncoded).toLatin1());
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

bool isRedirectAddress(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || url.scheme() != QLatin1String("pallamo") || url.host() != QLatin1String("auth")
        || url.path() != QLatin1String("/callback"))
        return false;
    // QUrl lowers the scheme and the host: the written ones must be the lower-case ones too.
    constexpr QLatin1StringView prefix("pallamo://");
    if (!address.startsWith(prefix))
        return false;
    QStringView authority = QStringView(address).sliced(prefix.size());
    for (qsizetype i = 0; i < authority.size(); ++i) {
        if (authority[i] == u'/' || authority[i] == u'?' || authority[i] == u'#') {
            authority.truncate(i);
            break;
        }
    }
    authority = authority.sliced(authority.lastIndexOf(u'@') + 1);
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0)
        authority.truncate(colon);
    return authority == u"auth";
}

Items firstItems(const QUrl& url)
{
    Items items;
    if (!url.hasQuery())
        return items;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& part : query.split('&')) {
        const qsizetype equals = part.indexOf('=');
        const QString name = decode(equals < 0 ? part : part.left(equals));
        const QString value = equals < 0 ? QString() : decode(part.mid(equals + 1));
        items.try_emplace(name, value);
    }
    return items;
}

} // namespace OAuthQuery
