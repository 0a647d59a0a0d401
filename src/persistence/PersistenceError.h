#pragma once

#include <QString>

#include <stdexcept>

// The one error type of the local store. `sqlite` carries SQLite's own English message
// (or one of the repository's refusals), `invalidDate` the stored text that did not
// parse, `invalidMetadata` a detail about a JSON column that could not be read.
class PersistenceError : public std::runtime_error {
public:
    enum class Kind { sqlite, invalidDate, invalidMetadata };

    static PersistenceError sqlite(const QString& message) { return { Kind::sqlite, message }; }
    static PersistenceError invalidDate(const QString& storedText) { return { Kind::invalidDate, storedText }; }
    static PersistenceError invalidMetadata(const QString& detail) { return { Kind::invalidMetadata, detail }; }

    Kind kind() const { return m_kind; }
    // The message, the stored text or the detail, as given.
    const QString& payload() const { return m_payload; }
    QString errorDescription() const { return describe(m_kind, m_payload); }

    friend bool operator==(const PersistenceError& a, const PersistenceError& b)
    {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload;
    }

private:
    PersistenceError(Kind kind, const QString& payload)
        : std::runtime_error(describe(kind, payload).toStdString())
        , m_kind(kind)
        , m_payload(payload)
    {
    }

    static QString describe(Kind kind, const QString& payload)
    {
        switch (kind) {
        case Kind::sqlite:
            return payload;
        case Kind::invalidDate:
            return QStringLiteral("Invalid stored date: ") + payload;
        case Kind::invalidMetadata:
            return QStringLiteral("Invalid block metadata: ") + payload;
        }
        return payload;
    }

    Kind m_kind;
    QString m_payload;
};
