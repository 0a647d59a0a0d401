#include "app/account/AccountHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

class ForgettingCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

} // namespace

namespace AccountHttp {

void send(QNetworkAccessManager& manager, const Request& request,
    std::function<void(AccountResult<AccountHttpAnswer>)> done)
{
    QNetworkRequest qrequest(request.url);
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
        request.alwaysNetwork ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);
    if (request.alwaysNetwork)
        qrequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : request.headers)
        qrequest.setRawHeader(name, value);

    QNetworkReply* reply = manager.sendCustomRequest(qrequest, request.method, request.body);
    auto timedOut = std::make_shared<bool>(false);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    deadline->start(request.deadlineMilliseconds);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timedOut, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (*timedOut) {
            done(AccountTransportError { QNetworkReply::TimeoutError, true });
            return;
        }
        if (!status.isValid()) {
            done(AccountTransportError { reply->error(), false });
            return;
        }
        done(AccountHttpAnswer { status.toInt(), reply->readAll() });
    });
}

QNetworkAccessManager& sharedManager()
{
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager;
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return m;
    }();
    return *manager;
}

QNetworkAccessManager* makeEphemeralManager(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setCookieJar(new ForgettingCookieJar(manager));
    manager->setCache(nullptr);
    return manager;
}

} // namespace AccountHttp
