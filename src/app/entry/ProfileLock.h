#pragma once

#include <QString>

// One window program per user profile, whatever session it runs in: a second login of the
// same user, a second seat or a nested session has a session bus of its own, so the bus's
// single-instance name does not see it. The window program holds an advisory lock on a file
// in the data folder for its whole life; the kernel lets go of it when the process ends,
// also by a crash or `kill -9`, so nothing is left held.
class ProfileLock {
public:
    enum class Outcome {
        held, // this process holds the profile
        heldElsewhere, // another process of this user holds it: this one must not start
        unavailable, // no lock could be made (no folder, a file at its path, a read-only folder)
    };

    static constexpr const char* fileName = ".pallamo-window.lock";

    ProfileLock() = default;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ProfileLock(ProfileLock&& other) noexcept;
    ProfileLock& operator=(ProfileLock&& other) noexcept;
    ~ProfileLock();

    // Takes the lock on `dataFolder` (made owner-only first when missing), never waiting.
    static ProfileLock take(const QString& dataFolder);

    Outcome outcome() const { return m_outcome; }
    // Why no lock could be made, in the system's words; empty otherwise.
    const QString& reason() const { return m_reason; }

    // What a refused second process says, on standard error and in its small window; whether
    // it was given a "pallamo://" address, which then reached no one.
    static QString heldElsewhereTitle();
    static QString heldElsewhereMessage(bool hadAddress);

private:
    Outcome m_outcome = Outcome::unavailable;
    QString m_reason;
    int m_descriptor = -1;
};
