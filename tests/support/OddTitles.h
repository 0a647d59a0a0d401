#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <stdexcept>

// Window titles as real windows report them when they go wrong: a page that puts a whole
// document in its title, bytes that are not UTF-8, control characters and bidirectional
// overrides. Shared by the tests and benchmarks that show such titles.
namespace OddTitles {

// About 102 KB of UTF-8: Latin words and Chinese, no line break.
inline QString huge()
{
    QString text;
    const QString piece = QStringLiteral("Quarterly report draft 季度报告草稿 section ");
    for (int i = 0; text.toUtf8().size() < 102 * 1024; ++i)
        text += piece + QString::number(i) + QLatin1Char(' ');
    return text;
}

// C0 and C1 controls, an escape sequence, a right-to-left override that is never closed,
// isolates, a line and a paragraph separator.
inline QString controls()
{
    return QStringLiteral("Inbox\x01\x1b[31m red\t(3)\n") + QChar(0x202E) + QStringLiteral("gnp.exe")
        + QChar(0x2066) + QStringLiteral(" isolated ") + QChar(0x0085) + QChar(0x2028) + QStringLiteral("end")
        + QChar(0x2029) + QChar(0x200F) + QStringLiteral(" — mail");
}

// Bytes no UTF-8 decoder accepts (a lone continuation, an overlong form, a cut sequence,
// 0xFF), around readable words, repeated to the length of a long title.
inline QByteArray invalidUtf8()
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += QByteArray("caf\xc3\xa9 \x80\xc0\xaf \xe4\xb8 \xff\xfe draft ", 24);
    return bytes;
}

// Replaces every stored window title equal to `marker` in the database file at `path` with
// `bytes` as they are, bypassing every encoder: as if capture had stored what the window gave.
inline void storeRawTitle(const QString& path, const QString& marker, const QByteArray& bytes)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw std::runtime_error("the database file did not open");
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "UPDATE activity_events SET window_title = ? WHERE window_title = ?", -1, &statement, nullptr);
    const QByteArray key = marker.toUtf8();
    sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    const int changed = sqlite3_changes(db);
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    if (rc != SQLITE_DONE || changed == 0)
        throw std::runtime_error("no title was replaced");
}

} // namespace OddTitles
