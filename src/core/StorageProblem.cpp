#include "core/StorageProblem.h"

#include "core/ActivityCaptureStatus.h"

#include <QStringList>

namespace StorageProblems {

namespace {

std::optional<StorageProblemCause> namedCause(const QString& message)
{
    const auto has = [&](const char* text) { return message.contains(QLatin1String(text), Qt::CaseInsensitive); };
    // The repository's own refusals first (they name a path, which may hold any word), then
    // SQLite's fixed result texts.
    if (has("data folder's path holds a file"))
        return StorageProblemCause::folderIsFile;
    if (has("by a file this program cannot use"))
        return StorageProblemCause::replacedByUnusable;
    if (has("replaced or removed while open") || has("log was removed while open"))
        return StorageProblemCause::replaced;
    if (has("is a symbolic link"))
        return StorageProblemCause::linked;
    if (has("newer than the supported version"))
        return StorageProblemCause::newerVersion;
    if (has("database disk image is malformed") || has("file is not a database") || has("malformed"))
        return StorageProblemCause::damaged;
    if (has("database or disk is full") || has("disk is full"))
        return StorageProblemCause::diskFull;
    if (has("the folder is read-only"))
        return StorageProblemCause::readOnlyFolder;
    if (has("readonly database") || has("read-only") || has("readonly"))
        return StorageProblemCause::readOnly;
    if (has("database is locked") || has("database table is locked") || has("is busy"))
        return StorageProblemCause::inUse;
    // A file SQLite cannot open or has closed, and the store's words for having no repository.
    if (has("unable to open") || has("database is closed") || has("repository unavailable")
        || has("repository is unavailable") || has("repository or week interval unavailable"))
        return StorageProblemCause::unavailable;
    return std::nullopt;
}

} // namespace

StorageProblemCause classify(const QString& message)
{
    return namedCause(message).value_or(StorageProblemCause::writeFailed);
}

StorageProblemCause classifyOpenFailure(const QString& message)
{
    return namedCause(message).value_or(StorageProblemCause::unavailable);
}

QString reason(StorageProblemCause cause)
{
    switch (cause) {
    case StorageProblemCause::damaged:
        return QStringLiteral("数据库文件已损坏");
    case StorageProblemCause::newerVersion:
        return QStringLiteral("数据库文件由更新版本的 Pallamo 创建");
    case StorageProblemCause::readOnly:
        return QStringLiteral("数据库文件是只读的");
    case StorageProblemCause::readOnlyFolder:
        return QStringLiteral("数据库所在的文件夹是只读的");
    case StorageProblemCause::inUse:
        return QStringLiteral("数据库正被其他程序使用");
    case StorageProblemCause::diskFull:
        return QStringLiteral("磁盘已满");
    case StorageProblemCause::linked:
        return QStringLiteral("数据库文件是符号链接，Pallamo 不会写入它指向的文件");
    case StorageProblemCause::unavailable:
        return QStringLiteral("本地数据库不可用");
    case StorageProblemCause::replaced:
        return QStringLiteral("数据库文件在运行中被替换或删除");
    case StorageProblemCause::replacedByUnusable:
        return QStringLiteral("数据库文件被换成了无法使用的文件，记录已另存在旁边");
    case StorageProblemCause::folderIsFile:
        return QStringLiteral("数据文件夹的位置上是一个文件");
    case StorageProblemCause::writeFailed:
        return QStringLiteral("写入数据库时出错");
    }
    return QStringLiteral("本地数据库不可用");
}

QString sentence(StorageProblemCause cause) { return QStringLiteral("活动没有保存：") + reason(cause); }

QString openFailureSentence(StorageProblemCause cause)
{
    if (cause == StorageProblemCause::folderIsFile)
        return QStringLiteral("活动没有保存：本地数据库不可用（%1）").arg(reason(cause));
    return sentence(cause);
}

QString sentenceFor(const QString& message) { return sentence(classify(message)); }

QString shortSentence(StorageProblemCause cause)
{
    switch (cause) {
    case StorageProblemCause::damaged:
        return QStringLiteral("未保存：数据库已损坏");
    case StorageProblemCause::newerVersion:
        return QStringLiteral("未保存：数据库来自新版本");
    case StorageProblemCause::readOnly:
        return QStringLiteral("未保存：数据库只读");
    case StorageProblemCause::readOnlyFolder:
        return QStringLiteral("未保存：数据文件夹只读");
    case StorageProblemCause::inUse:
        return QStringLiteral("未保存：数据库被占用");
    case StorageProblemCause::diskFull:
        return QStringLiteral("未保存：磁盘已满");
    case StorageProblemCause::linked:
        return QStringLiteral("未保存：数据库是链接");
    case StorageProblemCause::replaced:
        return QStringLiteral("未保存：数据库被替换");
    case StorageProblemCause::replacedByUnusable:
        return QStringLiteral("未保存：数据库被换掉");
    case StorageProblemCause::folderIsFile:
        return QStringLiteral("未保存：数据文件夹是文件");
    case StorageProblemCause::writeFailed:
        return QStringLiteral("未保存：写入数据库出错");
    case StorageProblemCause::unavailable:
        break;
    }
    return QStringLiteral("未保存：本地数据库不可用");
}

std::optional<StorageProblemCause> causeOf(const ActivityCaptureStatus& status)
{
    if (!status.lastError)
        return std::nullopt;
    for (const StorageProblemCause cause : { StorageProblemCause::damaged, StorageProblemCause::newerVersion,
             StorageProblemCause::readOnly, StorageProblemCause::readOnlyFolder, StorageProblemCause::inUse,
             StorageProblemCause::diskFull, StorageProblemCause::linked, StorageProblemCause::unavailable,
             StorageProblemCause::replaced, StorageProblemCause::replacedByUnusable, StorageProblemCause::folderIsFile,
             StorageProblemCause::writeFailed }) {
        if (*status.lastError == sentence(cause) || *status.lastError == openFailureSentence(cause))
            return cause;
    }
    return std::nullopt;
}

QString copyBesideNotice(const CopyBeside& copy)
{
    const QString held = copy.events == 0 || copy.lastEnd.isEmpty()
        ? QStringLiteral("其中没有活动")
        : QStringLiteral("%1 条活动，最后一条到 %2").arg(copy.events).arg(copy.lastEnd);
    return QStringLiteral("上次的记录另存在旁边的“%1”（%2）").arg(copy.name, held);
}

QString sentenceWithNotice(StorageProblemCause cause, const ActivityCaptureStatus& status)
{
    // Storage that never opened keeps the words it was said in.
    const QString said = status.lastError && *status.lastError == openFailureSentence(cause) ? openFailureSentence(cause)
                                                                                             : sentence(cause);
    return status.storageNotice ? said + QStringLiteral("；") + *status.storageNotice : said;
}

std::optional<QString> shownFor(const ActivityCaptureStatus& status)
{
    if (const auto cause = causeOf(status))
        return sentenceWithNotice(*cause, status);
    if (status.storageNotice)
        return status.storageNotice;
    return std::nullopt;
}

QString fileReplacementNotice(const FileReplacement& replacement)
{
    switch (replacement.state) {
    case FileReplacementState::copying:
        return QStringLiteral("数据库文件在运行中被替换或删除，正在把原来的记录另存为旁边的“%1”")
            .arg(replacement.copyName);
    case FileReplacementState::pathUnusable:
        return QStringLiteral("数据库文件被换成了无法使用的文件，记录已另存在旁边的“%1”").arg(replacement.copyName);
    case FileReplacementState::backAtPath:
        break;
    }
    return QStringLiteral("数据库文件在运行中被替换或删除，记录没有丢失；原来的内容另存在旁边的“%1”，不需要时可以删除")
        .arg(replacement.copyName);
}

} // namespace StorageProblems
