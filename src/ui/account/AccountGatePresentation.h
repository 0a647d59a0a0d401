#pragma once

#include "app/account/AccountRecords.h"

#include <QString>

#include <optional>

// What the sign-in gate shows for a session phase; no widgets.
namespace AccountGatePresentation {

enum class Action {
    signIn, // the primary button that opens the browser
    waitingForBrowser, // a waiting row and the cancel text button
    waiting, // a waiting row only
    retry, // the stage's message and the retry button
};

struct Content {
    QString headline;
    std::optional<QString> subtitle;
    Action action = Action::waiting;
    QString progressText; // waiting rows
    QString message; // retry
    std::optional<QString> keyringNote; // retry, when the desktop's keyring is missing or locked
    QString buttonTitle; // signIn and retry
    std::optional<AccountSessionFailure> retryStage;
    bool showsPrivacyNote = false;
    friend bool operator==(const Content&, const Content&) = default;
};

inline constexpr int minimumWindowWidth = 720;
inline constexpr int minimumWindowHeight = 520;
inline constexpr int columnWidth = 420;
inline constexpr int actionWidth = 300;
inline constexpr int actionMinimumHeight = 64;
inline constexpr int rowHeight = 42;
inline constexpr int iconBox = 56;

// `keyringUnavailable`: the session's last keyring call failed for want of a keyring.
Content content(const AccountSessionPhase& phase, bool keyringUnavailable = false);
QString failureMessage(AccountSessionFailure stage);
QString retryTitle(AccountSessionFailure stage);
// Whether the retry opens the browser again (otherwise it restores or repeats the bootstrap).
bool retryOpensBrowser(AccountSessionFailure stage);

inline const char* signInHeadline = "登录 Pallamo";
inline const char* openingHeadline = "正在打开 Pallamo";
inline const char* subtitle = "使用邮箱登录，完成后自动返回。";
inline const char* privacyNote = "时间数据留在本机";
inline const char* cancelTitle = "取消登录";
inline const char* keyringNote = "需要系统密钥环（如 GNOME Keyring 或 KWallet）才能保持登录。";

} // namespace AccountGatePresentation
