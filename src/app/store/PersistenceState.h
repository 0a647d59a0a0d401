#pragma once

#include <QString>

// Whether local storage works, as the store publishes it.
struct PersistenceState {
    enum class Kind { active, unavailable, saveFailed };

    Kind kind = Kind::active;
    QString message; // empty for active

    static PersistenceState active() { return {}; }
    static PersistenceState unavailable(QString message) { return { Kind::unavailable, std::move(message) }; }
    static PersistenceState saveFailed(QString message) { return { Kind::saveFailed, std::move(message) }; }

    bool isActive() const { return kind == Kind::active; }
    bool isUnavailable() const { return kind == Kind::unavailable; }
    bool isSaveFailed() const { return kind == Kind::saveFailed; }

    friend bool operator==(const PersistenceState&, const PersistenceState&) = default;
};
