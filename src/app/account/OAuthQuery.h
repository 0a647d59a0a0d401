#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <map>
#include <utility>
#include <vector>

// Query texts of the sign-in: one encoder for every address and form body the account
// side sends, and the reader of callback addresses.
namespace OAuthQuery {

using Item = std::pair<QString, QString>;

// UTF-8 and percent signs: what a query may hold stays, "&" (and in names "=") and every
// other character become "%" and two upper-case hexadecimal digits.
QByteArray encodeName(const QString& name);
QByteArray encodeValue(const QString& value);
// name=value pairs joined by "&", no leading "?".
QByteArray encode(const std::vector<Item>& items);

// `url` with its query replaced by `items`; an invalid URL gives an invalid one.
QUrl withQuery(const QUrl& url, const std::vector<Item>& items);

// "pallamo" scheme, "auth" host and "/callback" path, exactly as written in `address`.
bool isRedirectAddress(const QString& address);

// The first value of each name, percent-decoded ("+" stays "+"); an item without "="
// has the empty value; no query gives no items.
using Items = std::map<QString, QString>;
Items firstItems(const QUrl& url);

} // namespace OAuthQuery
