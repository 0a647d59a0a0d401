#pragma once

#include "app/account/AccountRecords.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>

#include <functional>

class QNetworkAccessManager;

// An HTTP answer of any status.
struct AccountHttpAnswer {
    int status = 0;
    QByteArray body;
};

// The one road of every account request: the headers in the given order, no redirect
// followed (a redirect comes back as its 3xx answer), and a total deadline after which
// the request is aborted and fails as a timed-out transport error.
namespace AccountHttp {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QUrl url;
    QByteArray method;
    Headers headers;
    QByteArray body;
    int deadlineMilliseconds = 60000;
    // Ignores any local cache and always asks the origin.
    bool alwaysNetwork = false;
};

void send(QNetworkAccessManager& manager, const Request& request,
    std::function<void(AccountResult<AccountHttpAnswer>)> done);

// The process's manager for the provider's endpoints.
QNetworkAccessManager& sharedManager();

// A manager that keeps nothing between requests: no cache, no cookies.
QNetworkAccessManager* makeEphemeralManager(QObject* parent);

} // namespace AccountHttp
