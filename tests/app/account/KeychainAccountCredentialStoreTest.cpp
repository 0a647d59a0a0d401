#include "app/account/KeychainAccountCredentialStore.h"
#include "support/GnomeKeyringSession.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

template <typename T> AccountResult<T> await(const std::function<void(AccountCallback<T>)>& call)
{
    std::optional<AccountResult<T>> result;
    call([&](AccountResult<T> r) { result = r; });
    QDeadlineTimer deadline(10000);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!result)
        return AccountUnexpectedError {};
    return *result;
}

int awaitStatus(const std::function<void(std::function<void(int)>)>& call)
{
    std::optional<int> status;
    call([&](int s) { status = s; });
    QDeadlineTimer deadline(10000);
    while (!status && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return status.value_or(-1);
}

class KeychainStore : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_keyring = new GnomeKeyringSession;
        s_running = s_keyring->start();
    }
    static void TearDownTestSuite()
    {
        delete s_keyring;
        s_keyring = nullptr;
    }
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            GTEST_SKIP() << "gnome-keyring is not installed";
        ASSERT_TRUE(s_running) << "gnome-keyring-daemon did not start on the test's bus";
    }

    // Each test its own service name, so that no test sees another's item.
    QString service
        = QStringLiteral("app.pallamo.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainAccountCredentialStore store { service, QStringLiteral("refresh-token") };

    AccountResult<std::optional<QString>> load()
    {
        return await<std::optional<QString>>([this](auto done) { store.loadRefreshToken(done); });
    }
    AccountStatus save(const QString& token)
    {
        return await<AccountNothing>([&](auto done) { store.saveRefreshToken(token, done); });
    }
    AccountStatus remove()
    {
        return await<AccountNothing>([this](auto done) { store.deleteRefreshToken(done); });
    }

    static inline GnomeKeyringSession* s_keyring = nullptr;
    static inline bool s_running = false;
};

TEST_F(KeychainStore, KeepsOneTokenThroughSaveUpdateAndDelete)
{
    const auto empty = load();
    ASSERT_TRUE(empty.hasValue());
    EXPECT_FALSE(empty.value());
    EXPECT_TRUE(remove().hasValue()); // nothing to delete is no failure

    ASSERT_TRUE(save(QStringLiteral("first")).hasValue());
    ASSERT_TRUE(save(QStringLiteral("令牌-ünï-🔑")).hasValue());
    const auto read = load();
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(read.value(), QStringLiteral("令牌-ünï-🔑"));
    // A second store on the same names sees the same one item.
    KeychainAccountCredentialStore twin(service, QStringLiteral("refresh-token"));
    const auto seen = await<std::optional<QString>>([&](auto done) { twin.loadRefreshToken(done); });
    EXPECT_EQ(seen.value(), QStringLiteral("令牌-ünï-🔑"));

    ASSERT_TRUE(remove().hasValue());
    EXPECT_FALSE(load().value());
}

TEST_F(KeychainStore, UnusableDataFailsWithCodeZero)
{
    const SecretServiceItem raw(service, QStringLiteral("refresh-token"));
    for (const QByteArray& data : { QByteArray(), QByteArray("\xFF\xFE\x80", 3) }) {
        ASSERT_EQ(awaitStatus([&](auto done) { raw.write(data, done); }), SecretServiceItem::success);
        const auto read = load();
        ASSERT_FALSE(read.hasValue()) << data.toHex().constData();
        const auto* error = accountErrorAs<KeychainCredentialError>(read.error());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status, 0);
    }
}

TEST_F(KeychainStore, ALockedKeyringIsAFailureNotAMissingToken)
{
    // Runs last: the keyring stays locked.
    ASSERT_TRUE(save(QStringLiteral("kept")).hasValue());
    QDBusInterface secrets(QString::fromLatin1(GnomeKeyringSession::serviceName),
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"));
    const QList<QDBusObjectPath> login { QDBusObjectPath(
        QStringLiteral("/org/freedesktop/secrets/collection/login")) };
    const QDBusMessage locked = secrets.call(QStringLiteral("Lock"), QVariant::fromValue(login));
    ASSERT_NE(locked.type(), QDBusMessage::ErrorMessage) << qPrintable(locked.errorMessage());
    // Nobody can answer the unlock prompt here.
    const auto read = load();
    ASSERT_FALSE(read.hasValue());
    const auto* error = accountErrorAs<KeychainCredentialError>(read.error());
    ASSERT_TRUE(error);
    EXPECT_NE(error->status, 0);
    EXPECT_NE(error->status, SecretServiceItem::entryNotFound);
    EXPECT_TRUE(error->keyringUnavailable) << "a locked keyring is named as such";
}

TEST(KeychainTokenData, OnlyNonEmptyUtf8IsAToken)
{
    EXPECT_EQ(KeychainAccountCredentialStore::decodedToken("abc"), QStringLiteral("abc"));
    EXPECT_EQ(KeychainAccountCredentialStore::decodedToken("\xE4\xBB\xA4"), QStringLiteral("令"));
    EXPECT_FALSE(KeychainAccountCredentialStore::decodedToken(QByteArray()));
    EXPECT_FALSE(KeychainAccountCredentialStore::decodedToken("\xE4\xBB"));
    EXPECT_FALSE(KeychainAccountCredentialStore::decodedToken("\xC0\xAF"));
}

} // namespace
