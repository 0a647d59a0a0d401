#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One secret of the user's Secret Service (gnome-keyring, KWallet, KeePassXC, ...) by
// service and key, through QtKeychain. Calls are asynchronous: the service answers over
// D-Bus and may first ask the user to unlock. There is no plaintext fallback.
class SecretServiceItem {
public:
    // QtKeychain's codes: 0 success, 1 no such entry, others a failure.
    static constexpr int success = 0;
    static constexpr int entryNotFound = 1;

    struct ReadAnswer {
        int status = success;
        QByteArray data;
    };

    SecretServiceItem(QString service, QString key);

    const QString& service() const { return m_service; }
    const QString& key() const { return m_key; }

    void read(std::function<void(ReadAnswer)> done) const;
    // Creates the entry or replaces its data.
    void write(const QByteArray& data, std::function<void(int status)> done) const;
    void remove(std::function<void(int status)> done) const;

    // Whether a failed call came from the keyring itself being unusable: a refusal or no
    // backend by its status, no Secret Service on the session bus, or a locked default
    // collection. Answers on the main thread.
    static void keyringUnavailable(int status, std::function<void(bool)> done);

private:
    QString m_service;
    QString m_key;
};
