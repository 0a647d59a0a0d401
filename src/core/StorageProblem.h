#pragma once

#include <QString>

#include <optional>

struct ActivityCaptureStatus;

// Why activity is not being saved, in one of a few plain causes. The store's and the
// capture's failures carry SQLite's or the repository's own text; that text is only read here
// to find the cause and never shown.
enum class StorageProblemCause {
    damaged,
    newerVersion,
    readOnly,
    readOnlyFolder,
    inUse,
    diskFull,
    linked,
    unavailable,
    replaced,
    replacedByUnusable,
    folderIsFile, // a file stands where the data folder belongs
    writeFailed,
};

// What became of the database file this run when it was replaced or removed while open: its
// content is being copied beside it, the path holds a file the program cannot use (records go
// to the copy), or the program writes at the path again.
enum class FileReplacementState { copying, pathUnusable, backAtPath };
struct FileReplacement {
    FileReplacementState state = FileReplacementState::copying;
    QString copyName; // the copy's file name, beside the database
    friend bool operator==(const FileReplacement&, const FileReplacement&) = default;
};

// A copy an earlier run kept beside the database file (one of `<name>.recovered-<time>`): what
// it holds, for the words said while the file at the path cannot be opened.
struct CopyBeside {
    QString name;
    qint64 events = 0;
    QString lastEnd; // when its last activity ended, as the user's day reads it; empty: none
};

namespace StorageProblems {

// The cause a write's failure message names; `writeFailed` for any other failure: the store
// is said unavailable only when the message says so (it could not be opened, or is closed).
StorageProblemCause classify(const QString& message);
// The same for the failure that kept storage from opening at all: any other is `unavailable`.
StorageProblemCause classifyOpenFailure(const QString& message);
// "数据库文件已损坏", ...: the cause alone.
QString reason(StorageProblemCause cause);
// "活动没有保存：数据库文件已损坏": what every place that shows the recording state says.
QString sentence(StorageProblemCause cause);
// The sentence for a write's failure message.
QString sentenceFor(const QString& message);
// What a status says when storage never opened for `cause`: the sentence, except that a file
// at the data folder's place is said as the database being unavailable, with why after it.
QString openFailureSentence(StorageProblemCause cause);
// "未保存：数据库已损坏": the same, short enough for the top panel's pill.
QString shortSentence(StorageProblemCause cause);

// The cause a capture status names while events are not stored (its error is one of the
// sentences above), and the sentence itself: what every place that shows the recording state
// says then.
std::optional<StorageProblemCause> causeOf(const ActivityCaptureStatus& status);
// The sentence while storage fails, else what became of a replaced database file (its notice).
std::optional<QString> shownFor(const ActivityCaptureStatus& status);

// What the status says about a replaced database file, with its copy's name, until the next start.
QString fileReplacementNotice(const FileReplacement& replacement);

// "上次的记录另存在旁边的“…”（12 条活动，最后一条到 3月5日 09:20）".
QString copyBesideNotice(const CopyBeside& copy);
// What every place that shows the recording state says: the cause's sentence, with the notice
// after it where there is one.
QString sentenceWithNotice(StorageProblemCause cause, const ActivityCaptureStatus& status);

} // namespace StorageProblems
