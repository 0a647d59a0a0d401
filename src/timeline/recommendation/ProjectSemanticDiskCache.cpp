#include "timeline/recommendation/ProjectSemanticDiskCache.h"

#include "core/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

const QString epochName = QStringLiteral("reset-epoch");
const QString entrySuffix = QStringLiteral("pvec");
constexpr qint64 epochLimit = 65;

[[noreturn]] void failWith(ProjectSemanticCacheError error) { throw ProjectSemanticCacheFailure(error); }
[[noreturn]] void failFile(const char* what) { throw ProjectSemanticDiskCacheFileError(what); }

using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

bool exists(const QFileInfo& info) { return info.exists() || info.isSymLink(); }

// Unlinks links and files; descends only into real folders.
bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (!exists(info))
        return true;
    if (info.isDir() && !info.isSymLink()) {
        QDir dir(path);
        const QStringList names = dir.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : names) {
            if (!removeItem(dir.filePath(name)))
                return false;
        }
        return QDir().rmdir(path);
    }
    return QFile::remove(path) || !exists(QFileInfo(path));
}

std::optional<std::int64_t> integerValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_UINT)
        return std::nullopt;
    std::uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return std::int64_t(value);
}

std::optional<QString> stringValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text, qsizetype(length));
}

plist_t dictionaryItem(plist_t dictionary, const char* key)
{
    if (!dictionary || plist_get_node_type(dictionary) != PLIST_DICT)
        return nullptr;
    return plist_dict_get_item(dictionary, key);
}

// The epoch file holds one JSON integer and nothing else but white space.
std::optional<std::int64_t> parseEpoch(const QByteArray& bytes)
{
    static const QRegularExpression integer(
        QStringLiteral("^[ \\t\\r\\n]*(-?(?:0|[1-9][0-9]*))[ \\t\\r\\n]*$"));
    const QRegularExpressionMatch match = integer.match(QString::fromLatin1(bytes));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = match.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::int64_t(value);
}

// A whole new file replaces the target by a rename, so a reader never sees half an entry. A
// link in the target's place is replaced, never written through. No sync to the disk: a cache
// entry lost in a crash is only encoded again, and a damaged one is found broken and deleted.
// The file is made owner-only and exclusive in one call: a cold preparation writes thousands.
void writeAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    const QByteArray base
        = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('-'));
    static std::atomic<quint64> counter { 0 };
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = base + QByteArray::number(qint64(::getpid())) + '-'
            + QByteArray::number(counter.fetch_add(1, std::memory_order_relaxed));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        failFile("cannot open for writing");
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool closed = ::close(fd) == 0;
    if (written != bytes.size() || !closed) {
        ::unlink(temporary.constData());
        failFile("write failed");
    }
    if (std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        failFile("cannot replace the file");
    }
}

} // namespace

ProjectSemanticDiskCache::ProjectSemanticDiskCache(
    QString directory, std::int64_t maximumEntries, std::int64_t maximumBytes)
    : m_directory(std::move(directory))
    , m_maximumEntries(std::max<std::int64_t>(maximumEntries, 1))
    , m_maximumBytes(std::max<std::int64_t>(maximumBytes, 1))
{
}

QString ProjectSemanticDiskCache::defaultDirectory()
{
    const QString base = PrivateFiles::applicationDataDirectory();
    return base.isEmpty() ? QString() : base + QStringLiteral("/ProjectSemanticCache");
}

QString ProjectSemanticDiskCache::path(const QString& name) const
{
    return m_directory + QLatin1Char('/') + name;
}

bool ProjectSemanticDiskCache::serves(std::int64_t generation) const
{
    return m_ready && m_configuration.enabled && generation == m_configuration.generation;
}

bool ProjectSemanticDiskCache::isValidVector(const std::vector<double>& values, std::int64_t dimension)
{
    if (dimension < 1 || dimension > maximumDimension || std::int64_t(values.size()) != dimension)
        return false;
    if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
        return false;
    double sum = 0;
    for (const double v : values)
        sum += v * v;
    return std::abs(sum - 1) < 0.000001;
}

QByteArray ProjectSemanticDiskCache::encode(const Entry& entry)
{
    Plist root(plist_new_dict(), &plist_free);
    plist_t model = plist_new_dict();
    plist_dict_set_item(model, "space", plist_new_string(entry.key.model.space.toUtf8().constData()));
    plist_dict_set_item(model, "dimension", plist_new_uint(std::uint64_t(entry.key.model.dimension)));
    plist_dict_set_item(
        model, "encodingVersion", plist_new_uint(std::uint64_t(entry.key.model.encodingVersion)));
    plist_dict_set_item(
        model, "evidenceVersion", plist_new_uint(std::uint64_t(entry.key.model.evidenceVersion)));
    plist_t key = plist_new_dict();
    plist_dict_set_item(key, "textHash", plist_new_string(entry.key.textHash.toUtf8().constData()));
    plist_dict_set_item(key, "model", model);
    plist_t values = plist_new_array();
    for (const double v : entry.values)
        plist_array_append_item(values, plist_new_real(v));
    plist_dict_set_item(root.get(), "key", key);
    plist_dict_set_item(root.get(), "values", values);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    const QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

std::optional<ProjectSemanticDiskCache::Entry> ProjectSemanticDiskCache::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), std::uint32_t(bytes.size()), &raw);
    if (!raw)
        return std::nullopt;
    const Plist root(raw, &plist_free);
    plist_t key = dictionaryItem(root.get(), "key");
    plist_t model = dictionaryItem(key, "model");
    plist_t values = dictionaryItem(root.get(), "values");
    const auto textHash = stringValue(dictionaryItem(key, "textHash"));
    const auto space = stringValue(dictionaryItem(model, "space"));
    const auto dimension = integerValue(dictionaryItem(model, "dimension"));
    const auto encodingVersion = integerValue(dictionaryItem(model, "encodingVersion"));
    const auto evidenceVersion = integerValue(dictionaryItem(model, "evidenceVersion"));
    if (!textHash || !space || !dimension || !encodingVersion || !evidenceVersion || !values
        || plist_get_node_type(values) != PLIST_ARRAY)
        return std::nullopt;
    Entry entry { { *textHash, { *space, *dimension, *encodingVersion, *evidenceVersion } }, {} };
    const std::uint32_t count = plist_array_get_size(values);
    entry.values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(values, i);
        if (!item || plist_get_node_type(item) != PLIST_REAL)
            return std::nullopt;
        double v = 0;
        plist_get_real_val(item, &v);
        entry.values.push_back(v);
    }
    return entry;
}

void ProjectSemanticDiskCache::configure(const ProjectLearningConfiguration& configuration)
{
    if (configuration.generation < m_configuration.generation)
        failWith(ProjectSemanticCacheError::staleGeneration);
    m_configuration = configuration;
    m_ready = false;
    if (m_directory.isEmpty()) {
        m_ready = true;
        return;
    }
    std::int64_t epoch = 0;
    const QFileInfo epochInfo(path(epochName));
    if (exists(epochInfo)) {
        if (epochInfo.isSymLink() || !epochInfo.isFile() || epochInfo.size() >= epochLimit)
            failWith(ProjectSemanticCacheError::resetIncomplete);
        QFile file(epochInfo.filePath());
        if (!file.open(QIODevice::ReadOnly))
            failWith(ProjectSemanticCacheError::resetIncomplete);
        const QByteArray bytes = file.read(epochLimit);
        const std::optional<std::int64_t> stored
            = bytes.size() < epochLimit ? parseEpoch(bytes) : std::nullopt;
        if (!stored)
            failWith(ProjectSemanticCacheError::resetIncomplete);
        epoch = *stored;
    }
    if (configuration.generation < epoch)
        failWith(ProjectSemanticCacheError::staleGeneration);
    if (epoch < configuration.resetGeneration) {
        try {
            resetFolder(configuration.resetGeneration);
        } catch (const ProjectSemanticDiskCacheFileError&) {
            failWith(ProjectSemanticCacheError::resetIncomplete);
        }
    }
    if (configuration.enabled && !m_indexed)
        index();
    m_ready = true;
}

void ProjectSemanticDiskCache::resetFolder(std::int64_t resetGeneration)
{
    const QFileInfo folder(m_directory);
    // A link in the folder's place would aim the deletions elsewhere.
    if (folder.isSymLink())
        failFile("the cache folder is a link");
    if (folder.isDir()) {
        const QDir dir(m_directory);
        const QStringList names = dir.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : names) {
            if (name != epochName && !removeItem(dir.filePath(name)))
                failFile("cannot delete an item");
        }
    }
    if (!PrivateFiles::ensureDirectory(m_directory))
        failFile("cannot create the folder");
    writeAtomically(path(epochName), QByteArray::number(qint64(resetGeneration)));
    m_sizes.clear();
    m_order.clear();
    m_bytes = 0;
    m_indexed = true;
}

void ProjectSemanticDiskCache::index()
{
    m_sizes.clear();
    m_order.clear();
    m_bytes = 0;
    const QFileInfo folder(m_directory);
    if (folder.isSymLink())
        failFile("the cache folder is a link");
    if (folder.isDir()) {
        struct Item {
            QString name;
            std::int64_t size;
            QDateTime modified;
        };
        std::vector<Item> kept;
        const QFileInfoList items
            = QDir(m_directory)
                  .entryInfoList(
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& info : items) {
            if (info.suffix() != entrySuffix)
                continue;
            // Links, folders and special files have no entry size of their own.
            const bool regular = info.isFile() && !info.isSymLink();
            if (regular && info.size() >= 1 && info.size() <= maximumEntryBytes) {
                const QDateTime modified = info.lastModified();
                kept.push_back({ info.fileName(), info.size(),
                    modified.isValid()
                        ? modified
                        : QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2) });
            } else if (!removeItem(info.filePath())) {
                failFile("cannot delete a broken entry");
            }
        }
        std::stable_sort(
            kept.begin(), kept.end(), [](const Item& a, const Item& b) { return a.modified < b.modified; });
        for (const Item& item : kept) {
            m_sizes.insert(item.name, item.size);
            m_order.append(item.name);
            m_bytes += item.size;
        }
        while ((std::int64_t(m_sizes.size()) > m_maximumEntries || m_bytes > m_maximumBytes)
            && !m_order.isEmpty())
            remove(m_order.first());
    }
    m_indexed = true;
}

void ProjectSemanticDiskCache::remove(const QString& name)
{
    if (!m_directory.isEmpty() && !removeItem(path(name)))
        failFile("cannot delete an entry");
    m_bytes -= m_sizes.value(name, 0);
    m_sizes.remove(name);
    m_order.removeAll(name);
}

std::optional<ProjectSemanticVector> ProjectSemanticDiskCache::value(
    const ProjectSemanticCacheKey& key, std::int64_t generation)
{
    const QString name = key.filename();
    if (!serves(generation) || m_directory.isEmpty() || !m_sizes.contains(name)) {
        ++m_misses;
        return std::nullopt;
    }
    std::optional<Entry> entry;
    const QFileInfo info(path(name));
    if (info.isFile() && !info.isSymLink() && m_sizes.value(name) <= maximumEntryBytes && info.size() >= 1
        && info.size() <= maximumEntryBytes) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            entry = decode(file.read(maximumEntryBytes + 1));
    }
    if (entry && entry->key == key && isValidVector(entry->values, key.model.dimension)) {
        ++m_hits;
        ProjectSemanticVector vector;
        vector.space = key.model.space;
        vector.values = std::move(entry->values);
        return vector;
    }
    ++m_failures;
    ++m_misses;
    try {
        remove(name);
    } catch (const ProjectSemanticDiskCacheFileError&) {
    }
    return std::nullopt;
}

std::optional<ProjectSemanticVector> ProjectSemanticDiskCache::uniqueValue(
    const std::vector<ProjectSemanticCacheKey>& keys, std::int64_t generation)
{
    if (!serves(generation))
        return std::nullopt;
    const ProjectSemanticCacheKey* found = nullptr;
    for (const ProjectSemanticCacheKey& key : keys) {
        if (!m_sizes.contains(key.filename()))
            continue;
        if (found)
            return std::nullopt;
        found = &key;
    }
    return found ? value(*found, generation) : std::nullopt;
}

void ProjectSemanticDiskCache::store(
    const ProjectSemanticVector& vector, const ProjectSemanticCacheKey& key, std::int64_t generation)
{
    if (!serves(generation))
        failWith(ProjectSemanticCacheError::staleGeneration);
    if (m_directory.isEmpty())
        return;
    if (vector.space != key.model.space || !isValidVector(vector.values, key.model.dimension))
        failWith(ProjectSemanticCacheError::invalidEntry);
    try {
        const QByteArray bytes = encode({ key, vector.values });
        const std::int64_t size = bytes.size();
        if (size > maximumEntryBytes || size > m_maximumBytes)
            failWith(ProjectSemanticCacheError::invalidEntry);
        if (QFileInfo(m_directory).isSymLink() || !PrivateFiles::ensureDirectory(m_directory))
            failFile("cannot create the folder");
        const QString name = key.filename();
        for (;;) {
            const bool known = m_sizes.contains(name);
            if (std::int64_t(m_sizes.size()) + (known ? 0 : 1) > m_maximumEntries
                || m_bytes - m_sizes.value(name, 0) + size > m_maximumBytes) {
                evictFirst();
                continue;
            }
            write(name, bytes);
            if (known)
                m_bytes -= m_sizes.value(name);
            else
                m_order.append(name);
            m_sizes.insert(name, size);
            m_bytes += size;
            return;
        }
    } catch (...) {
        ++m_failures;
        throw;
    }
}

void ProjectSemanticDiskCache::evictFirst()
{
    if (m_order.isEmpty())
        failWith(ProjectSemanticCacheError::invalidEntry);
    remove(m_order.first());
}

void ProjectSemanticDiskCache::write(const QString& name, const QByteArray& bytes)
{
    writeAtomically(path(name), bytes);
}
