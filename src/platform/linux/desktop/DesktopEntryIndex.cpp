#include "platform/linux/desktop/DesktopEntryIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

QString withoutSuffix(const QString& id)
{
    return id.endsWith(desktopSuffix) ? id.chopped(desktopSuffix.size()) : id;
}

QString folded(const QString& text) { return text.toCaseFolded(); }

// Splits an Exec line into its words, keeping quoted words whole.
QStringList execWords(const QString& exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

// The program an Exec line starts: "env A=b prog --x" starts "prog".
QString execProgram(const QString& exec)
{
    const QStringList words = execWords(exec);
    qsizetype i = 0;
    if (i < words.size() && QFileInfo(words.at(i)).fileName() == QLatin1String("env"))
        ++i;
    while (i < words.size() && words.at(i).contains(QLatin1Char('='))
        && !words.at(i).startsWith(QLatin1Char('/')))
        ++i;
    return i < words.size() ? words.at(i) : QString();
}

QString fileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The first word after the program that is no option: the script an interpreter runs.
QString execScript(const QString& exec)
{
    const QStringList words = execWords(exec);
    const qsizetype program = words.indexOf(execProgram(exec));
    for (qsizetype i = program + 1; program >= 0 && i < words.size(); ++i)
        if (!words.at(i).startsWith(QLatin1Char('-')))
            return words.at(i).startsWith(QLatin1Char('%')) ? QString() : words.at(i);
    return {};
}

struct ParsedEntry {
    QString exec;
    bool isApplication = true;
    bool hidden = false;
    DesktopEntry entry;
};

std::optional<ParsedEntry> parse(const QString& path, const QStringList& languages)
{
    QFile file(path);
    // Desktop entries are small; anything huge is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    ParsedEntry parsed;
    bool inMainGroup = false;
    QString plainName;
    std::vector<QString> localizedNames(static_cast<size_t>(languages.size()));
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QStringView key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed().toString();
        if (key == QLatin1String("Type"))
            parsed.isApplication = value == QLatin1String("Application");
        else if (key == QLatin1String("Hidden"))
            parsed.hidden = value == QLatin1String("true");
        else if (key == QLatin1String("Name"))
            plainName = value;
        else if (key == QLatin1String("StartupWMClass"))
            parsed.entry.startupWMClass = value;
        else if (key == QLatin1String("Icon"))
            parsed.entry.icon = value;
        else if (key == QLatin1String("MimeType"))
            parsed.entry.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("Exec")) {
            parsed.exec = value;
            parsed.entry.execProgram = execProgram(value);
        } else if (key.startsWith(QLatin1String("Name[")) && key.endsWith(QLatin1Char(']'))) {
            const QStringView language = key.mid(5, key.size() - 6);
            for (qsizetype i = 0; i < languages.size(); ++i)
                if (language == languages.at(i))
                    localizedNames[static_cast<size_t>(i)] = value;
        }
    }
    parsed.entry.name = plainName;
    for (const QString& name : localizedNames) {
        if (!name.isEmpty()) {
            parsed.entry.name = name;
            break;
        }
    }
    return parsed;
}

qint64 modificationStamp(const QString& directory)
{
    struct stat info { };
    if (::stat(QFile::encodeName(directory).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

bool hasPrefix(const QString& id, const QString& sandboxId)
{
    return sandboxId.isEmpty() || id.startsWith(sandboxId + QLatin1Char('.'), Qt::CaseInsensitive);
}

// Interpreters whose first argument names the program that is really running.
bool isInterpreter(const QString& program)
{
    static const QSet<QString> names { QStringLiteral("python"), QStringLiteral("python3"),
        QStringLiteral("perl"), QStringLiteral("ruby"), QStringLiteral("node"), QStringLiteral("sh"),
        QStringLiteral("bash"), QStringLiteral("java"), QStringLiteral("mono"), QStringLiteral("gjs") };
    return names.contains(program);
}

} // namespace

QStringList DesktopEntryIndex::applicationFolders()
{
    QStringList dataFolders;
    const QString home = QDir::homePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = home + QStringLiteral("/.local/share");
    dataFolders.append(dataHome);
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& folder : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            dataFolders.append(folder);
    for (const QString& exported : { dataHome + QStringLiteral("/flatpak/exports/share"),
             QStringLiteral("/var/lib/flatpak/exports/share"), QStringLiteral("/var/lib/snapd/desktop") })
        dataFolders.append(exported);

    QStringList folders;
    for (QString folder : dataFolders) {
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        folder += QStringLiteral("/applications");
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

DesktopEntryIndex::DesktopEntryIndex(QStringList folders, QStringList languages)
    : m_folders(std::move(folders))
    , m_languages(std::move(languages))
{
}

std::optional<qint64> DesktopEntryIndex::folderStamp() const
{
    // Adding, removing or renaming an entry changes its folder's time; a folder that
    // appears or vanishes changes the sum as well. Unsigned: nanosecond times overflow
    // the sum after a few folders, and signed overflow is undefined.
    quint64 stamp = 0;
    for (const QString& folder : m_folders)
        stamp = stamp * 31 + static_cast<quint64>(modificationStamp(folder));
    for (const QString& directory : m_scannedDirectories)
        stamp = stamp * 31 + static_cast<quint64>(modificationStamp(directory));
    return static_cast<qint64>(stamp);
}

void DesktopEntryIndex::refreshIfChanged()
{
    if (!m_built || folderStamp() != m_stamp)
        build();
}

bool DesktopEntryIndex::hasHandler(const QString& mimeType) { return firstHandler(mimeType).has_value(); }

std::optional<DesktopEntry> DesktopEntryIndex::firstHandler(const QString& mimeType)
{
    refreshIfChanged();
    for (const DesktopEntry& entry : m_entries) {
        for (const QString& type : entry.mimeTypes)
            if (type.trimmed().compare(mimeType, Qt::CaseInsensitive) == 0)
                return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntryIndex::entry(const QString& id)
{
    refreshIfChanged();
    const DesktopEntry* found = byId(id, QString());
    return found ? std::optional(*found) : std::nullopt;
}

void DesktopEntryIndex::build()
{
    m_entries.clear();
    m_byStartupClass.clear();
    m_byId.clear();
    m_byExecPath.clear();
    m_byExecName.clear();
    m_byLastIdPart.clear();
    m_scannedDirectories.clear();

    QSet<QString> seenIds; // the first folder that has an id decides it, hidden or not
    for (const QString& folder : m_folders) {
        if (!QFileInfo(folder).isDir())
            continue;
        QStringList files;
        QDirIterator directories(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (directories.hasNext())
            m_scannedDirectories.append(directories.next());
        QDirIterator it(folder, { QStringLiteral("*.desktop") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort(); // a stable order, so equal matches always pick the same entry
        for (const QString& path : files) {
            QString id = path.mid(folder.size() + 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIds.contains(id))
                continue;
            seenIds.insert(id);
            const std::optional<ParsedEntry> parsed = parse(path, m_languages);
            if (!parsed || parsed->hidden || !parsed->isApplication || parsed->entry.name.isEmpty())
                continue;
            DesktopEntry entry = parsed->entry;
            entry.id = id;
            const size_t index = m_entries.size();
            m_entries.push_back(entry);
            const QString bareId = folded(withoutSuffix(id));
            m_byId.insert(bareId, index);
            m_byLastIdPart[bareId.mid(bareId.lastIndexOf(QLatin1Char('.')) + 1)].push_back(index);
            if (!entry.startupWMClass.isEmpty())
                m_byStartupClass[folded(entry.startupWMClass)].push_back(index);
            // An entry that runs a script is known by the script, not by its interpreter.
            if (isInterpreter(fileName(entry.execProgram)))
                entry.execProgram = execScript(parsed->exec);
            if (!entry.execProgram.isEmpty()) {
                if (entry.execProgram.startsWith(QLatin1Char('/')))
                    m_byExecPath[entry.execProgram].push_back(index);
                m_byExecName[fileName(entry.execProgram)].push_back(index);
            }
        }
    }
    m_stamp = folderStamp();
    m_built = true;
    ++m_buildCount;
}

const DesktopEntry* DesktopEntryIndex::byStartupClass(const QString& key, const QString& sandboxId) const
{
    if (key.isEmpty())
        return nullptr;
    const auto it = m_byStartupClass.constFind(folded(key));
    if (it == m_byStartupClass.constEnd())
        return nullptr;
    for (size_t index : *it)
        if (hasPrefix(m_entries[index].id, sandboxId))
            return &m_entries[index];
    return nullptr;
}

const DesktopEntry* DesktopEntryIndex::byId(const QString& key, const QString& sandboxId) const
{
    if (key.isEmpty())
        return nullptr;
    const auto it = m_byId.constFind(folded(withoutSuffix(key)));
    if (it == m_byId.constEnd() || !hasPrefix(m_entries[*it].id, sandboxId))
        return nullptr;
    return &m_entries[*it];
}

const DesktopEntry* DesktopEntryIndex::byCommandLine(const QStringList& commandLine) const
{
    // Several entries may start one program ("foot" and "foot --server"): the one named
    // after the program is the program itself, the others are its modes.
    const auto preferred = [this](const std::vector<size_t>& candidates, const QString& program) {
        const QString name = folded(fileName(program));
        for (size_t index : candidates) {
            if (folded(withoutSuffix(m_entries[index].id)) == name)
                return &m_entries[index];
        }
        return &m_entries[candidates.front()];
    };
    const auto programMatch = [this, &preferred](const QString& program) -> const DesktopEntry* {
        if (program.isEmpty())
            return nullptr;
        if (program.startsWith(QLatin1Char('/'))) {
            const auto exact = m_byExecPath.constFind(program);
            if (exact != m_byExecPath.constEnd())
                return preferred(*exact, program);
        }
        const auto named = m_byExecName.constFind(fileName(program));
        return named == m_byExecName.constEnd() ? nullptr : preferred(*named, program);
    };
    if (commandLine.isEmpty())
        return nullptr;
    if (const DesktopEntry* entry = programMatch(commandLine.front()))
        return entry;
    if (commandLine.size() > 1 && isInterpreter(fileName(commandLine.front())))
        return programMatch(commandLine.at(1));
    return nullptr;
}

const DesktopEntry* DesktopEntryIndex::bySuffix(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    const QString foldedKey = folded(key);
    const DesktopEntry* found = nullptr;
    const auto consider = [&](size_t index) {
        const QString bareId = folded(withoutSuffix(m_entries[index].id));
        if (!bareId.endsWith(QLatin1Char('.') + foldedKey))
            return true;
        if (found)
            return false; // more than one: no rescue
        found = &m_entries[index];
        return true;
    };
    if (!foldedKey.contains(QLatin1Char('.'))) {
        const auto it = m_byLastIdPart.constFind(foldedKey);
        if (it == m_byLastIdPart.constEnd())
            return nullptr;
        for (size_t index : *it)
            if (!consider(index))
                return nullptr;
        return found;
    }
    for (size_t index = 0; index < m_entries.size(); ++index)
        if (!consider(index))
            return nullptr;
    return found;
}

std::optional<DesktopEntry> DesktopEntryIndex::find(const DesktopLookupKeys& keys)
{
    refreshIfChanged();
    const QString& sandbox = keys.sandboxId;
    const DesktopEntry* entry = byStartupClass(keys.instance, sandbox);
    if (!entry)
        entry = byStartupClass(keys.className, sandbox);
    if (!entry)
        entry = byId(keys.instance, sandbox);
    if (!entry)
        entry = byId(keys.className, sandbox);
    if (!entry)
        entry = byId(sandbox, QString());
    // Inside a sandbox the command line and the bare class name the sandbox's own files,
    // not the host's entries.
    if (!entry && sandbox.isEmpty())
        entry = byCommandLine(keys.commandLine);
    if (!entry && sandbox.isEmpty())
        entry = bySuffix(keys.instance);
    if (!entry && sandbox.isEmpty())
        entry = bySuffix(keys.className);
    if (!entry)
        return std::nullopt;
    return *entry;
}
