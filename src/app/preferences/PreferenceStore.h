#pragma once

#include "app/preferences/PreferenceValue.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include <map>
#include <optional>
#include <vector>

// Why a preferences file was not read (and so is never written).
enum class PreferenceFileProblem { tooLarge, denied, damaged, linked, unreadable };

// One named suite of user preferences, kept as a JSON file that is rewritten atomically
// at every change. Without a file it lives in memory only (tests). Main thread only.
//
// Another program (an editor, a sync tool, a second login) may change the file while this one
// runs: before each write a file that changed since it was last read or written (its inode,
// size or times) is read again. A readable one becomes the current preferences and the change
// is made over it, its unknown entries kept; one that cannot be read is left as it is, and the
// store is not opened from then on, as at a start.
//
// File form: {"key": {"type": "bool|integer|double|string|date|strings", "value": ...}}.
//
// Every change of a value is announced by `changed(key)`, so that two views bound to one
// key (the focus page and the top panel share "focus.currentIntention") follow each other.
class PreferenceStore : public QObject {
    Q_OBJECT
public:
    // In memory only.
    PreferenceStore() = default;
    // Reads `filePath` when it exists. A file that cannot be read or parsed, or a path that
    // is a symbolic link, leaves the store empty and marks it not opened; it is then never
    // written, so nothing of the file (or of what the link names) is lost.
    explicit PreferenceStore(QString filePath);

    bool isOpen() const { return m_isOpen; }
    const QString& filePath() const { return m_filePath; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // Why the file was not read, while the store is not opened; or that the last write found
    // a link at the path.
    std::optional<PreferenceFileProblem> problem() const { return m_problem; }

    std::optional<PreferenceValue> value(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    // A whole number, or a double that holds one the 64-bit integer can hold; else nothing.
    std::optional<std::int64_t> integerValue(const QString& key) const;
    // Any number.
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }
    // Whether the file has an entry for `key`, also one of a form this version cannot read
    // (kept as written): such a value is unknown, not absent.
    bool holdsEntry(const QString& key) const;

    // Each returns whether the change reached the file (always true in memory). A failed
    // write keeps the change in memory for this run.
    // Setting a key to the value it holds changes nothing and announces nothing.
    bool setValue(const QString& key, PreferenceValue value);
    bool remove(const QString& key);

    // Calls `onChange` on every change of `key` while `context` lives.
    QMetaObject::Connection observe(const QString& key, QObject* context, std::function<void()> onChange);

Q_SIGNALS:
    // After the value of `key` changed in memory (also when the file could not be written, and
    // when the file changed from outside was read again).
    void changed(const QString& key);
    // `problem()` changed while running.
    void fileProblemChanged();

private:
    bool write();
    // Reads the file again when it changed since it was last read or written; the keys whose
    // values that changed.
    std::vector<QString> takeChangeFromOutside();
    void announce(const std::vector<QString>& keys, const QString& alsoChanged);

    QString m_filePath;
    bool m_isOpen = true;
    std::optional<PreferenceFileProblem> m_problem;
    std::optional<QString> m_lastError;
    std::map<QString, PreferenceValue> m_values;
    // What the path was when it was last read or written; none while nothing is there.
    std::optional<std::array<std::int64_t, 5>> m_fileIdentity;
};
