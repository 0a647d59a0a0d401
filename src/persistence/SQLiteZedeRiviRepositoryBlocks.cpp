#include "core/StoredTimestamp.h"
#include "core/ZedeRiviDayBoundary.h"
#include "persistence/DecodedByBytes.h"
#include "persistence/PersistedBlockMetadata.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "persistence/StoredDayBlockRows.h"
#include "persistence/TimeBlockLoadCache.h"

#include <QLoggingCategory>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <array>
#include <variant>
#include <utility>

Q_LOGGING_CATEGORY(persistenceLog, "com.rostelm.keltari.persistence")

namespace {

const QString selectBlocks = QStringLiteral(
    "SELECT id, project_id, start_at, end_at, title, label, secondary_label, status, confidence, is_user_edited,"
    " metadata_json, rowid FROM time_blocks WHERE profile_id = ?");
// The same where the rows are named by identifier: the profile's start index left aside
// (unary +), so the few named rows are found by their key instead of by scanning the range.
const QString selectBlocksByID = QStringLiteral(
    "SELECT id, project_id, start_at, end_at, title, label, secondary_label, status, confidence, is_user_edited,"
    " metadata_json, rowid FROM time_blocks WHERE +profile_id = ?");

const QString overlappingCondition
    = QStringLiteral(" AND start_at < ? AND (end_at > ? OR (end_at IS NULL AND start_at >= ?))");
// The rows named by a JSON array of identifier texts: one statement for any number.
const QString overlappingRowsCondition = QStringLiteral(
    " AND +start_at < ? AND (end_at > ? OR (end_at IS NULL AND +start_at >= ?)) AND id IN (SELECT value FROM json_each(?))");

// The order of a load: start, then insertion (the rows' order in the start index).
bool loadsBefore(const TimeBlockLoadCache::Row& a, const TimeBlockLoadCache::Row& b)
{
    if (a.start != b.start)
        return a.start < b.start;
    return a.rowID < b.rowID;
}

std::vector<TimeBlock> blocksOf(const std::vector<TimeBlockLoadCache::Row>& rows)
{
    std::vector<TimeBlock> blocks;
    blocks.reserve(rows.size());
    for (const TimeBlockLoadCache::Row& row : rows)
        blocks.push_back(row.block);
    return blocks;
}

QString blockType(TimeBlockState state)
{
    switch (state) {
    case TimeBlockState::recording:
        return QStringLiteral("recording");
    case TimeBlockState::idle:
        return QStringLiteral("idle_gap");
    default:
        return QStringLiteral("time_block");
    }
}

// The values of a row's content (as `blockContent` gives it) that a generated save may
// move of an edited row.
LocalSQLiteDatabase::Bindings editedBoundaryOf(const LocalSQLiteDatabase::Bindings& content)
{
    return { content[1], content[2], content[6], content[7], content[8], content[12] };
}

std::vector<QString> evidenceTitles(const TimeBlock& block)
{
    std::vector<QString> titles;
    titles.reserve(block.evidence.size());
    for (const auto& evidence : block.evidence)
        titles.push_back(evidence.title);
    return titles;
}

// A row a generated save wrote whole, with its columns as `selectBlocks` reads them back:
// each text through the UTF-8 the column stores.
class WrittenColumns {
public:
    // None when a value is not of the type its column gives back.
    static std::optional<WrittenColumns> of(const WrittenBlockRow& row)
    {
        if (!row.content || row.content->size() != WrittenBlockRow::contentSize)
            return std::nullopt;
        const LocalSQLiteDatabase::Bindings& content = *row.content;
        WrittenColumns columns;
        columns.m_values[0] = Json::uuidText(row.id).toUtf8();
        // selectBlocks' columns 1 to 10 in blockContent's order.
        constexpr std::array<int, 10> contentIndex { 0, 1, 2, 3, 4, 5, 7, 8, 10, 12 };
        for (size_t column = 1; column <= 10; ++column) {
            const SQLiteBinding& value = content[static_cast<size_t>(contentIndex[column - 1])];
            const bool fits = column == 9 ? std::holds_alternative<std::int64_t>(value.value())
                                          : value.isNull() || std::holds_alternative<QString>(value.value());
            if (!fits)
                return std::nullopt;
            if (const auto* text = std::get_if<QString>(&value.value()))
                columns.m_values[column] = text->toUtf8();
            else if (const auto* integer = std::get_if<std::int64_t>(&value.value()))
                columns.m_integer = *integer;
        }
        return columns;
    }

    std::optional<QByteArray> bytes(int column) const { return m_values[static_cast<size_t>(column)]; }
    std::optional<QString> text(int column) const
    {
        if (const auto& value = m_values[static_cast<size_t>(column)])
            return QString::fromUtf8(*value);
        return std::nullopt;
    }
    std::optional<std::int64_t> integer(int) const { return m_integer; }

    // Whether the row is one `overlappingCondition` takes for these bounds (stored texts,
    // compared as SQLite compares them: by their UTF-8 bytes).
    bool overlaps(const QByteArray& from, const QByteArray& to) const
    {
        const auto& start = m_values[2];
        const auto& end = m_values[3];
        if (!start || !(*start < to))
            return false;
        return end ? *end > from : *start >= from;
    }

private:
    std::array<std::optional<QByteArray>, 11> m_values;
    std::optional<std::int64_t> m_integer;
};

} // namespace

PersistedBlockMetadata SQLiteZedeRiviRepository::decodeMetadata(const QByteArray& bytes)
{
    return decodeJSON<PersistedBlockMetadata>(bytes);
}

// --- reading --------------------------------------------------------------------------

std::map<QUuid, Theme> SQLiteZedeRiviRepository::loadProjects()
{
    std::int64_t version = 0;
    if (m_environment.reusesWork) {
        version = m_database->dataVersion();
        if (m_keptProjects && m_keptProjects->dataVersion == version
            && m_keptProjects->writes == m_database->writesNaming(QStringLiteral("projects")))
            return m_keptProjects->value;
    }
    m_keptProjects.reset();
    std::map<QUuid, Theme> projects;
    m_database->query(QStringLiteral("SELECT id, name, color_token, is_archived FROM projects WHERE profile_id = ?"),
        { profileId }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto name = row.text(1);
            const auto color = row.text(2);
            if (!id || !name || !color)
                return;
            projects[*id] = Theme { *id, *name,
                Json::enumFromName<ThemeColorToken>(*color).value_or(ThemeColorToken::unconfirmed),
                row.integer(3) == 1 };
        });
    if (m_environment.reusesWork && !m_database->isInTransaction())
        m_keptProjects = { version, m_database->writesNaming(QStringLiteral("projects")), projects };
    return projects;
}

std::map<QUuid, DirectionLabel> SQLiteZedeRiviRepository::loadDirectionLabelsByID()
{
    std::map<QUuid, DirectionLabel> byID;
    for (auto& label : loadDirectionLabels(true))
        byID.emplace(label.id, std::move(label));
    return byID;
}

std::vector<TimeBlock> SQLiteZedeRiviRepository::loadBlocks(const std::map<QUuid, Theme>& projects,
    const std::map<QUuid, DirectionLabel>& labelsByID, const QString& condition,
    const LocalSQLiteDatabase::Bindings& bindings)
{
    std::vector<TimeBlock> blocks;
    visitBlocks(projects, labelsByID, condition, bindings,
        [&](TimeBlock block, const QString&, std::int64_t) { blocks.push_back(std::move(block)); });
    return blocks;
}

void SQLiteZedeRiviRepository::visitBlocks(const std::map<QUuid, Theme>& projects,
    const std::map<QUuid, DirectionLabel>& labelsByID, const QString& condition,
    const LocalSQLiteDatabase::Bindings& bindings, const BlockVisitor& take, bool byID)
{
    if (m_environment.reusesWork && !m_blockMetadataByBytes)
        m_blockMetadataByBytes = std::make_shared<DecodedByBytes<PersistedBlockMetadata>>();
    // A decode fails as a whole; a load fails before it remembers anything of that row.
    const auto metadataOf = [this](const QByteArray& bytes) {
        if (!m_blockMetadataByBytes)
            return decodeMetadata(bytes);
        return m_blockMetadataByBytes->get(bytes, &SQLiteZedeRiviRepository::decodeMetadata);
    };
    m_database->query((byID ? selectBlocksByID : selectBlocks) + condition + QStringLiteral(" ORDER BY start_at ASC"), bindings,
        [&](const SQLiteRow& row) {
            const auto startText = row.text(2);
            if (auto block = blockOfRow(row, startText, projects, labelsByID, metadataOf))
                take(std::move(*block), *startText, row.int64(11));
        });
}

// One row of `selectBlocks` as a block; none for a row a load skips. `Row` gives the columns
// as SQLiteRow does.
template <typename Row, typename MetadataOf>
std::optional<TimeBlock> SQLiteZedeRiviRepository::blockOfRow(const Row& row, const std::optional<QString>& startText,
    const std::map<QUuid, Theme>& projects, const std::map<QUuid, DirectionLabel>& labelsByID,
    const MetadataOf& metadataOf)
{
    const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
    const auto title = row.text(4);
    const auto labelText = row.text(5);
    const auto statusText = row.text(7);
    const auto confidenceText = row.text(8);
    const auto metadataBytes = row.bytes(10);
    if (!id || !startText || !title || !labelText || !statusText || !confidenceText || !metadataBytes)
        return std::nullopt;
    PersistedBlockMetadata metadata = metadataOf(*metadataBytes);
    const auto projectID = Json::parseUuidText(row.text(1).value_or(QString()));

    TimeBlock block;
    block.id = *id;
    if (metadata.secondaryProjectID && metadata.secondaryProjectFraction) {
        if (const auto found = projects.find(*metadata.secondaryProjectID); found != projects.end())
            block.secondaryProjectAllocation = TimeBlockProjectAllocation { found->second,
                *metadata.secondaryProjectFraction };
    }
    block.startAt = date(*startText);
    block.endAt = optionalDate(row.text(3));
    if (metadata.customLabelID) {
        QString name = QString::fromUtf8("未命名 Label");
        if (const auto found = labelsByID.find(*metadata.customLabelID); found != labelsByID.end())
            name = found->second.name;
        else if (metadata.customLabelName)
            name = *metadata.customLabelName;
        block.customLabel = TimeBlockCustomLabel { *metadata.customLabelID, name };
    }
    if (projectID) {
        if (const auto found = projects.find(*projectID); found != projects.end())
            block.theme = found->second;
    }
    block.label = Json::enumFromName<TimeBlockLabel>(*labelText).value_or(TimeBlockLabel::unclear);
    if (const auto secondary = row.text(6))
        block.secondaryLabel = Json::enumFromName<TimeBlockLabel>(*secondary);
    block.state = Json::enumFromName<TimeBlockState>(*statusText).value_or(TimeBlockState::needsConfirmation);
    block.confidence = Json::enumFromName<ConfidenceLevel>(*confidenceText).value_or(ConfidenceLevel::low);
    block.isUserEdited = row.integer(9) == 1;
    block.title = *title;
    block.evidence = std::move(metadata.evidence);
    block.note = std::move(metadata.note);
    block.statusText = std::move(metadata.statusText);
    block.confirmationOptions = std::move(metadata.confirmationOptions);
    block.confirmationResult = std::move(metadata.confirmationResult);
    block.suggestion = std::move(metadata.suggestion);
    block.recoverableMergeBlocks = std::move(metadata.recoverableMergeBlocks);
    block.userNote = std::move(metadata.userNote);
    return block;
}

// Range rules over the stored texts:
//   startingIn   from <= start < to
//   overlapping  start < to and (end > from, or open and start >= from)
// The third rule adds closed blocks of zero length that start in the range, which the
// overlap rule cannot see.
std::vector<TimeBlock> SQLiteZedeRiviRepository::loadBlocks(const QDateTime& from, const QDateTime& to, BlockRange range)
{
    const auto projects = loadProjects();
    const auto labelsByID = loadDirectionLabelsByID();
    switch (range) {
    case BlockRange::startingIn:
        return loadBlocks(projects, labelsByID, QStringLiteral(" AND start_at >= ? AND start_at < ?"),
            { profileId, stored(from), stored(to) });
    case BlockRange::overlapping:
        return loadBlocks(projects, labelsByID, overlappingCondition, { profileId, stored(to), stored(from), stored(from) });
    case BlockRange::overlappingOrStartingIn:
        return loadBlocks(projects, labelsByID, QStringLiteral(" AND start_at < ? AND (end_at > ? OR start_at >= ?)"),
            { profileId, stored(to), stored(from), stored(from) });
    }
    return {};
}

TodayZedeRiviViewState SQLiteZedeRiviRepository::loadTodayFlow(const TodayZedeRiviViewState& defaultState)
{
    m_database->transaction([&] { ensureProfileAndDefaults(defaultState); });
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(defaultState.date, calendar());
    const auto blocks = loadBlocks(day.start, day.end, BlockRange::startingIn);
    if (blocks.empty())
        return defaultState;
    TodayZedeRiviViewState state = defaultState;
    state.blocks = blocks;
    if (state.selectedBlockId
        && std::none_of(blocks.begin(), blocks.end(), [&](const TimeBlock& b) { return b.id == *state.selectedBlockId; }))
        state.selectedBlockId.reset();
    return state;
}

std::vector<TimeBlock> SQLiteZedeRiviRepository::loadTimeBlocks(const QDateTime& from, const QDateTime& to)
{
    if (!m_environment.reusesWork)
        return loadBlocks(from, to, BlockRange::overlapping);
    if (!m_blockLoads)
        m_blockLoads = std::make_unique<TimeBlockLoadCache>();
    const QString fromText = stored(from);
    const QString toText = stored(to);
    const LocalSQLiteDatabase::Bindings bindings { profileId, toText, fromText, fromText };
    const std::int64_t version = m_database->dataVersion();
    const std::uint64_t writes = m_database->writesNaming(QStringLiteral("time_blocks"));
    auto projects = loadProjects();
    auto labelsByID = loadDirectionLabelsByID();
    std::optional<TimeBlockLoadCache::Entry> kept = m_blockLoads->take(fromText, toText);
    const bool current = kept && kept->dataVersion == version
        && kept->projects == projects && kept->labels == labelsByID;
    const auto written = current ? m_blockLoads->writtenBetween(kept->writes, writes) : std::nullopt;
    if (!written) {
        TimeBlockLoadCache::Entry entry { fromText, toText, version, writes, std::move(projects),
            std::move(labelsByID), {} };
        bool ordered = true;
        visitBlocks(entry.projects, entry.labels, overlappingCondition, bindings,
            [&](TimeBlock block, const QString& start, std::int64_t rowID) {
                TimeBlockLoadCache::Row row { std::move(block), start, rowID };
                if (!entry.rows.empty() && !loadsBefore(entry.rows.back(), row))
                    ordered = false;
                entry.rows.push_back(std::move(row));
            });
        std::vector<TimeBlock> blocks = blocksOf(entry.rows);
        // Re-reads are put in their places by start and rowid: kept only if the load had that order.
        if (ordered)
            m_blockLoads->keep(std::move(entry));
        return blocks;
    }
    // Only the rows written since are read again, but for those the last write left whole,
    // which are taken as written; each takes its place in the order.
    const QSet<QUuid> ids(written->begin(), written->end());
    std::vector<TimeBlockLoadCache::Row> reread;
    QList<QUuid> unknown;
    {
        const auto metadataOf = [this](const QByteArray& bytes) {
            return m_blockMetadataByBytes->get(bytes, &SQLiteZedeRiviRepository::decodeMetadata);
        };
        if (!m_blockMetadataByBytes)
            m_blockMetadataByBytes = std::make_shared<DecodedByBytes<PersistedBlockMetadata>>();
        const QByteArray fromBytes = fromText.toUtf8();
        const QByteArray toBytes = toText.toUtf8();
        for (const QUuid& id : ids) {
            const WrittenBlockRow* row = m_blockLoads->writtenRow(id);
            if (row && row->deleted)
                continue;
            const auto columns = row ? WrittenColumns::of(*row) : std::nullopt;
            if (!columns) {
                unknown.push_back(id);
                continue;
            }
            if (!columns->overlaps(fromBytes, toBytes))
                continue;
            const auto startText = columns->text(2);
            if (auto block = blockOfRow(*columns, startText, kept->projects, kept->labels, metadataOf))
                reread.push_back({ std::move(*block), *startText, row->rowID });
        }
    }
    if (!unknown.isEmpty()) {
        QJsonArray texts;
        for (const QUuid& id : unknown)
            texts.append(Json::uuidText(id));
        LocalSQLiteDatabase::Bindings byID = bindings;
        byID.emplace_back(QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)));
        visitBlocks(kept->projects, kept->labels, overlappingRowsCondition, byID,
            [&](TimeBlock block, const QString& start, std::int64_t rowID) {
                reread.push_back({ std::move(block), start, rowID });
            },
            true);
    }
    std::erase_if(kept->rows, [&](const TimeBlockLoadCache::Row& row) { return ids.contains(row.block.id); });
    for (TimeBlockLoadCache::Row& row : reread) {
        const auto at = std::upper_bound(kept->rows.begin(), kept->rows.end(), row, loadsBefore);
        kept->rows.insert(at, std::move(row));
    }
    kept->writes = writes;
    std::vector<TimeBlock> blocks = blocksOf(kept->rows);
    m_blockLoads->keep(std::move(*kept));
    return blocks;
}

// Found by identifier, so a block of zero length is found too.
std::optional<TimeBlock> SQLiteZedeRiviRepository::loadTimeBlock(const QUuid& id)
{
    std::optional<QString> startText;
    m_database->query(QStringLiteral("SELECT start_at FROM time_blocks WHERE profile_id = ? AND id = ? LIMIT 1"),
        { profileId, Json::uuidText(id) }, [&](const SQLiteRow& row) { startText = row.text(0); });
    if (!startText || !StoredTimestamp::parse(*startText))
        return std::nullopt;
    const auto blocks = loadBlocks(loadProjects(), loadDirectionLabelsByID(), QStringLiteral(" AND id = ?"),
        { profileId, Json::uuidText(id) });
    if (blocks.empty())
        return std::nullopt;
    return blocks.front();
}

std::vector<QDateTime> SQLiteZedeRiviRepository::openAwayBlockStartsBefore(const QDateTime& before)
{
    std::vector<QDateTime> starts;
    m_database->query(QStringLiteral("SELECT start_at FROM time_blocks WHERE profile_id = ? AND +start_at < ?"
                                     " AND end_at IS NULL AND status = ? AND is_user_edited = 0 ORDER BY start_at"),
        { profileId, stored(before), Json::enumName(TimeBlockState::idle) }, [&](const SQLiteRow& row) {
            if (const auto start = StoredTimestamp::parse(row.text(0).value_or(QString())))
                starts.push_back(*start);
        });
    return starts;
}

std::vector<TimeBlock> SQLiteZedeRiviRepository::loadTimeBlocksWithUserNotes(std::int64_t limit)
{
    const std::int64_t n = std::max<std::int64_t>(0, limit);
    std::optional<QDateTime> earliest;
    std::optional<QDateTime> latest;
    // Blank notes are left out here already, so they do not take places of the limit.
    m_database->query(QStringLiteral("SELECT start_at FROM time_blocks WHERE profile_id = ?"
                                     " AND json_extract(metadata_json, '$.userNote') IS NOT NULL"
                                     " AND trim(json_extract(metadata_json, '$.userNote'), ?) <> ''"
                                     " ORDER BY start_at DESC LIMIT ?"),
        { profileId, QStringLiteral(" \t\n\r\f\v"), n }, [&](const SQLiteRow& row) {
            const auto start = StoredTimestamp::parse(row.text(0).value_or(QString()));
            if (!start)
                return;
            if (!earliest || *start < *earliest)
                earliest = start;
            if (!latest || *start > *latest)
                latest = start;
        });
    if (!earliest)
        return {};
    auto blocks = loadBlocks(*earliest, latest->addSecs(1), BlockRange::overlappingOrStartingIn);
    std::erase_if(blocks, [](const TimeBlock& b) { return !b.userNote || b.userNote->trimmed().isEmpty(); });
    std::stable_sort(blocks.begin(), blocks.end(), [](const TimeBlock& a, const TimeBlock& b) { return a.startAt > b.startAt; });
    if (blocks.size() > static_cast<size_t>(n))
        blocks.resize(static_cast<size_t>(n));
    return blocks;
}

// --- writing --------------------------------------------------------------------------

void SQLiteZedeRiviRepository::ensureProfileAndDefaults(const TodayZedeRiviViewState& state)
{
    upsertProfile();
    upsertProjects(state.themes);
    upsertSystemLabels();
    removeLegacyMockSeedBlocks();
}

void SQLiteZedeRiviRepository::removeLegacyMockSeedBlocks()
{
    m_database->execute(
        QStringLiteral("DELETE FROM time_blocks WHERE profile_id = ? AND source = 'mock' AND is_user_edited = 0"),
        { profileId });
}

// Rows already as given are left alone, so a refresh that changes nothing writes nothing
// (their `updated_at` says when they last changed).
void SQLiteZedeRiviRepository::upsertProjects(const std::vector<Theme>& projects)
{
    if (projects.empty())
        return;
    const QString moment = nowText();
    for (const Theme& project : projects) {
        m_database->execute(
            QStringLiteral("INSERT INTO projects (id, profile_id, name, color_token, is_archived, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET name = excluded.name,"
                           " color_token = excluded.color_token, is_archived = excluded.is_archived,"
                           " updated_at = excluded.updated_at WHERE name IS NOT excluded.name"
                           " OR color_token IS NOT excluded.color_token OR is_archived IS NOT excluded.is_archived"),
            { Json::uuidText(project.id), profileId, project.name, Json::enumName(project.colorToken),
                project.isArchived, moment, moment });
    }
}

void SQLiteZedeRiviRepository::upsertSystemLabels()
{
    const QString moment = nowText();
    for (const TimeBlockLabel label : selectableTimeBlockLabels) {
        const QString storedValue = Json::enumName(label);
        m_database->execute(
            QStringLiteral("INSERT INTO labels (id, profile_id, name, system_key, is_archived, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, 0, ?, ?) ON CONFLICT(id) DO UPDATE SET name = excluded.name,"
                           " system_key = excluded.system_key, updated_at = excluded.updated_at"
                           " WHERE name IS NOT excluded.name OR system_key IS NOT excluded.system_key"),
            { QStringLiteral("system-") + storedValue, profileId, storedValue, storedValue, moment, moment });
    }
}

LocalSQLiteDatabase::Bindings SQLiteZedeRiviRepository::blockContent(const TimeBlock& block)
{
    PersistedBlockMetadata metadata = PersistedBlockMetadata::of(block);
    const QByteArray metadataBytes = encodeJSONBytes(metadata);
    if (m_environment.reusesWork && metadata.readsBackAsWritten()) {
        if (!m_blockMetadataByBytes)
            m_blockMetadataByBytes = std::make_shared<DecodedByBytes<PersistedBlockMetadata>>();
        m_blockMetadataByBytes->keep(metadataBytes, std::move(metadata));
    }
    return { block.theme ? SQLiteBinding(Json::uuidText(block.theme->id)) : SQLiteBinding(), stored(block.startAt),
        stored(block.endAt), block.title, Json::enumName(block.label),
        block.secondaryLabel ? SQLiteBinding(Json::enumName(*block.secondaryLabel)) : SQLiteBinding(),
        blockType(block.state), Json::enumName(block.state), Json::enumName(block.confidence),
        block.isUserEdited ? QStringLiteral("user_edited") : QStringLiteral("generated"), block.isUserEdited,
        encodeJSON(evidenceTitles(block)), QString::fromUtf8(metadataBytes) };
}

LocalSQLiteDatabase::Bindings SQLiteZedeRiviRepository::insertBlock(const TimeBlock& block)
{
    const QString moment = nowText();
    LocalSQLiteDatabase::Bindings content = blockContent(block);
    LocalSQLiteDatabase::Bindings bindings { Json::uuidText(block.id), profileId };
    bindings.insert(bindings.end(), content.begin(), content.end());
    bindings.push_back(moment);
    bindings.push_back(moment);
    m_database->execute(
        QStringLiteral("INSERT INTO time_blocks (id, profile_id, project_id, start_at, end_at, title, label,"
                       " secondary_label, block_type, status, confidence, source, is_user_edited,"
                       " evidence_summary_json, metadata_json, created_at, updated_at)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        bindings);
    return content;
}

bool SQLiteZedeRiviRepository::updateUserEditedBlockBoundaryAndState(const TimeBlock& block)
{
    const QString metadata = encodeJSON(PersistedBlockMetadata::of(block));
    m_database->execute(
        QStringLiteral("UPDATE time_blocks SET start_at = ?, end_at = ?, block_type = ?, status = ?, confidence = ?,"
                       " metadata_json = ?, updated_at = ? WHERE profile_id = ? AND id = ? AND is_user_edited = 1"),
        { stored(block.startAt), stored(block.endAt), blockType(block.state), Json::enumName(block.state),
            Json::enumName(block.confidence), metadata, nowText(), profileId, Json::uuidText(block.id) });
    return m_database->changes() > 0;
}

void SQLiteZedeRiviRepository::save(const TodayZedeRiviViewState& state)
{
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(state.date, calendar());
    m_storedDayRows.reset();
    auto rows = std::make_shared<StoredDayBlockRows>();
    rows->dayStart = stored(day.start);
    rows->dayEnd = stored(day.end);
    m_database->transaction([&] {
        rows->dataVersion = m_database->dataVersion();
        upsertProfile();
        upsertProjects(state.themes);
        upsertSystemLabels();
        QSet<QUuid> seen;
        for (const TimeBlock& block : state.blocks) {
            if (seen.contains(block.id))
                continue;
            seen.insert(block.id);
            m_database->execute(QStringLiteral("DELETE FROM time_blocks WHERE profile_id = ? AND id = ?"),
                { profileId, Json::uuidText(block.id) });
        }
        m_database->execute(
            QStringLiteral("DELETE FROM time_blocks WHERE profile_id = ? AND start_at >= ? AND start_at < ?"),
            { profileId, stored(day.start), stored(day.end) });
        // The day now holds exactly the blocks written here that start in it.
        for (const TimeBlock& block : state.blocks) {
            LocalSQLiteDatabase::Bindings content = insertBlock(block);
            const QString start = stored(block.startAt);
            if (!rows->holds(start))
                continue;
            rows->starts.insert(block.id, start);
            if (block.isUserEdited)
                rows->editedBoundaries.insert(block.id, { editedBoundaryOf(content), block });
            else
                rows->unedited.insert(block.id, { std::move(content), block, m_database->lastInsertRowID() });
        }
        rows->writes = m_database->writesNaming(QStringLiteral("time_blocks"));
    });
    if (m_environment.reusesWork)
        m_storedDayRows = std::move(rows);
}

// A generated draft may name a block whose identifier is already stored elsewhere: an
// edited row (which the generator did not know was edited) or a generated row of another
// day. Failing on it would fail every later save of the day too, so an edited row keeps
// the identifier and the draft's block is left out, and a generated row elsewhere is
// replaced, as a reviewed save would move it.
//
// The draft is derived data that the next refresh recomputes: its commit does not wait for
// the disk (SQLiteDurability::derived).
void SQLiteZedeRiviRepository::saveGeneratedDraft(const TodayZedeRiviViewState& state)
{
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(state.date, calendar());
    // Taken out first: a write that fails part way leaves nothing known.
    std::shared_ptr<StoredDayBlockRows> previous = std::exchange(m_storedDayRows, nullptr);
    std::shared_ptr<StoredDayBlockRows> rows;
    bool whole = false;
    // The rows this save writes by identifier, for the kept load of the day.
    std::vector<WrittenBlockRow> written;
    const std::uint64_t writesBefore = m_database->writesNaming(QStringLiteral("time_blocks"));
    // Taken out first too: a rolled back transaction undoes the upserts.
    const std::optional<EnsuredDefaults> ensured = std::exchange(m_ensuredDefaults, std::nullopt);
    std::optional<EnsuredDefaults> ensuring;
    m_database->transaction(
        [&] {
            written.clear();
            ensuring.reset();
            const std::int64_t version = m_database->dataVersion();
            upsertProfile();
            EnsuredDefaults asked = defaultsAsNow(version, state.themes);
            if (!m_environment.reusesWork || !ensured || *ensured != asked) {
                upsertProjects(state.themes);
                upsertSystemLabels();
                asked = defaultsAsNow(version, state.themes);
            }
            ensuring = std::move(asked);
            const bool known = m_environment.reusesWork && previous && previous->dataVersion == version
                && previous->writes == m_database->writesNaming(QStringLiteral("time_blocks"))
                && previous->dayStart == stored(day.start) && previous->dayEnd == stored(day.end);
            rows = known ? previous : std::make_shared<StoredDayBlockRows>();
            rows->dataVersion = version;
            rows->dayStart = stored(day.start);
            rows->dayEnd = stored(day.end);
            if (!writeGeneratedDraftRows(state, day, m_environment.reusesWork, *rows, known, written)) {
                whole = true;
                writeGeneratedDraftRows(state, day, false, *rows, false, written);
            }
            for (const TimeBlock& block : state.blocks) {
                if (!block.isUserEdited)
                    continue;
                // An edited row of the day that already holds these values is not written
                // again. A block equal to one known to encode to the stored values holds them
                // without encoding.
                const auto known = rows->editedBoundaries.find(block.id);
                const bool keepable = !whole && known != rows->editedBoundaries.end();
                if (keepable && known->block && *known->block == block)
                    continue;
                const LocalSQLiteDatabase::Bindings boundary = editedBoundaryOf(blockContent(block));
                if (keepable && known->boundary == boundary) {
                    known->block = block;
                    continue;
                }
                written.push_back({ block.id });
                if (!updateUserEditedBlockBoundaryAndState(block)) {
                    qCInfo(persistenceLog).noquote()
                        << "generated_save=unchanged reason=no_edited_row block=" + Json::uuidText(block.id);
                    continue;
                }
                const QString start = stored(block.startAt);
                if (rows->holds(start)) {
                    rows->starts.insert(block.id, start);
                    rows->editedBoundaries.insert(block.id, { boundary, block });
                } else {
                    rows->starts.remove(block.id);
                    rows->editedBoundaries.remove(block.id);
                }
            }
            rows->writes = m_database->writesNaming(QStringLiteral("time_blocks"));
        },
        SQLiteDurability::derived);
    if (m_environment.reusesWork)
        m_ensuredDefaults = std::move(ensuring);
    if (m_environment.reusesWork && !whole) {
        m_storedDayRows = std::move(rows);
        // A whole write deletes the day's rows by range: the next load reads the day whole.
        if (m_blockLoads)
            m_blockLoads->noteWrite(writesBefore, m_database->writesNaming(QStringLiteral("time_blocks")),
                std::move(written));
    }
}

bool SQLiteZedeRiviRepository::writeGeneratedDraftRows(const TodayZedeRiviViewState& state,
    const ZedeRiviDayRange& day, bool onlyChanged, StoredDayBlockRows& rows, bool rowsKnown,
    std::vector<WrittenBlockRow>& written)
{
    // The day's unedited rows by identifier with their stored content; every row's start.
    if (onlyChanged) {
        if (!rowsKnown) {
            rows.starts.clear();
            rows.unedited.clear();
            rows.editedBoundaries.clear();
            m_database->query(
                QStringLiteral("SELECT id, project_id, start_at, end_at, title, label, secondary_label, block_type,"
                               " status, confidence, source, is_user_edited, evidence_summary_json, metadata_json,"
                               " rowid FROM time_blocks WHERE profile_id = ? AND start_at >= ? AND start_at < ?"),
                { profileId, stored(day.start), stored(day.end) }, [&](const SQLiteRow& row) {
                    const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
                    if (!id)
                        return;
                    rows.starts.insert(*id, row.text(2).value_or(QString()));
                    LocalSQLiteDatabase::Bindings content;
                    for (int column = 1; column <= 13; ++column) {
                        if (column == 11)
                            content.emplace_back(row.integer(column));
                        else
                            content.emplace_back(row.text(column));
                    }
                    if (row.integer(11) == 1)
                        rows.editedBoundaries.insert(*id, { editedBoundaryOf(content), std::nullopt });
                    else
                        rows.unedited.insert(*id, { std::move(content), std::nullopt, row.int64(14) });
                });
        }
        // Rows of equal start come back in the order they were written; writing only some
        // of them could change that order, so such a day is written whole.
        QHash<QUuid, QString> finalStarts = rows.starts;
        for (const TimeBlock& block : state.blocks)
            finalStarts.insert(block.id, stored(block.startAt));
        QSet<QString> starts;
        starts.reserve(finalStarts.size());
        for (const QString& start : std::as_const(finalStarts)) {
            if (starts.contains(start))
                return false;
            starts.insert(start);
        }
    } else {
        m_database->execute(QStringLiteral("DELETE FROM time_blocks WHERE profile_id = ? AND start_at >= ?"
                                           " AND start_at < ? AND is_user_edited = 0"),
            { profileId, stored(day.start), stored(day.end) });
        for (auto it = rows.unedited.cbegin(); it != rows.unedited.cend(); ++it)
            rows.starts.remove(it.key());
        rows.unedited.clear();
    }

    // The rows as stored before this write; `rows` follows every write below.
    const QList<QUuid> storedIDs = rows.unedited.keys();
    QSet<QUuid> inserted;
    for (const TimeBlock& block : state.blocks) {
        if (block.isUserEdited)
            continue;
        const QString id = Json::uuidText(block.id);
        if (inserted.contains(block.id)) {
            qCInfo(persistenceLog).noquote() << "generated_save=skipped reason=duplicate_in_draft block=" + id;
            continue;
        }
        // Only rows of other identifiers were written so far, so this is the stored row.
        const auto found = rows.unedited.find(block.id);
        // An unedited row of the day holds this identifier, so no edited row can.
        const bool editedRowExists = found == rows.unedited.end()
            && m_database->scalarInt(QStringLiteral("SELECT COUNT(*) FROM time_blocks WHERE profile_id = ? AND id = ?"
                                                    " AND is_user_edited = 1"),
                { profileId, id });
        if (editedRowExists) {
            qCInfo(persistenceLog).noquote() << "generated_save=skipped reason=edited_row_has_id block=" + id;
            continue;
        }
        inserted.insert(block.id);
        if (found != rows.unedited.end()) {
            // A recording row is written only when it changed too: its `updated_at` (which
            // readers take for a recording's reach) says when that was.
            if (found->block && *found->block == block)
                continue;
            LocalSQLiteDatabase::Bindings content = blockContent(block);
            if (content == found->content) {
                found->block = block;
                continue;
            }
            LocalSQLiteDatabase::Bindings bindings = content;
            bindings.push_back(nowText());
            bindings.push_back(profileId);
            bindings.push_back(id);
            written.push_back({ block.id, false, content, found->rowID });
            m_database->execute(
                QStringLiteral("UPDATE time_blocks SET project_id = ?, start_at = ?, end_at = ?, title = ?, label = ?,"
                               " secondary_label = ?, block_type = ?, status = ?, confidence = ?, source = ?,"
                               " is_user_edited = ?, evidence_summary_json = ?, metadata_json = ?, updated_at = ?"
                               " WHERE profile_id = ? AND id = ?"),
                bindings);
            const QString start = stored(block.startAt);
            if (rows.holds(start)) {
                rows.starts.insert(block.id, start);
                rows.unedited.insert(block.id, { std::move(content), block, found->rowID });
            } else {
                rows.starts.remove(block.id);
                rows.unedited.remove(block.id);
            }
            continue;
        }
        m_database->execute(
            QStringLiteral("DELETE FROM time_blocks WHERE profile_id = ? AND id = ? AND is_user_edited = 0"),
            { profileId, id });
        if (m_database->changes() > 0)
            qCInfo(persistenceLog).noquote() << "generated_save=replaced reason=row_of_another_day block=" + id;
        LocalSQLiteDatabase::Bindings content = insertBlock(block);
        const std::int64_t rowID = m_database->lastInsertRowID();
        written.push_back({ block.id, false, content, rowID });
        const QString start = stored(block.startAt);
        if (rows.holds(start)) {
            rows.starts.insert(block.id, start);
            rows.unedited.insert(block.id, { std::move(content), block, rowID });
        }
    }
    // The day's unedited rows the draft no longer names.
    for (const QUuid& storedID : storedIDs) {
        if (inserted.contains(storedID))
            continue;
        written.push_back({ storedID, true });
        m_database->execute(
            QStringLiteral("DELETE FROM time_blocks WHERE profile_id = ? AND id = ? AND is_user_edited = 0"),
            { profileId, Json::uuidText(storedID) });
        rows.starts.remove(storedID);
        rows.unedited.remove(storedID);
    }
    return true;
}

void SQLiteZedeRiviRepository::updateTimeBlock(const TimeBlock& block)
{
    const QString metadata = encodeJSON(PersistedBlockMetadata::of(block));
    const QString evidenceSummary = encodeJSON(evidenceTitles(block));
    bool changed = false;
    m_database->transaction([&] {
        upsertProfile();
        if (block.theme)
            upsertProjects({ *block.theme });
        if (const auto secondary = block.normalizedSecondaryProjectAllocation())
            upsertProjects({ secondary->theme });
        upsertSystemLabels();
        m_database->execute(
            QStringLiteral("UPDATE time_blocks SET project_id = ?, start_at = ?, end_at = ?, title = ?, label = ?,"
                           " secondary_label = ?, block_type = ?, status = ?, confidence = ?, source = ?,"
                           " is_user_edited = ?, evidence_summary_json = ?, metadata_json = ?, updated_at = ?"
                           " WHERE profile_id = ? AND id = ?"),
            { block.theme ? SQLiteBinding(Json::uuidText(block.theme->id)) : SQLiteBinding(), stored(block.startAt),
                stored(block.endAt), block.title, Json::enumName(block.label),
                block.secondaryLabel ? SQLiteBinding(Json::enumName(*block.secondaryLabel)) : SQLiteBinding(),
                blockType(block.state), Json::enumName(block.state), Json::enumName(block.confidence),
                block.isUserEdited ? QStringLiteral("user_edited") : QStringLiteral("generated"), block.isUserEdited,
                evidenceSummary, metadata, nowText(), profileId, Json::uuidText(block.id) });
        changed = m_database->changes() > 0;
    });
    if (!changed)
        qCInfo(persistenceLog).noquote() << "block_update=unchanged reason=no_row block=" + Json::uuidText(block.id);
}

void SQLiteZedeRiviRepository::replaceGeneratedBlocks(
    const std::vector<QUuid>& replacing, const std::vector<TimeBlock>& blocks)
{
    m_database->transaction([&] {
        upsertProfile();
        std::vector<Theme> projects;
        for (const TimeBlock& block : blocks) {
            if (block.theme)
                projects.push_back(*block.theme);
        }
        upsertProjects(projects);
        upsertSystemLabels();
        QSet<QUuid> seen;
        for (const QUuid& id : replacing) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            m_database->execute(
                QStringLiteral("DELETE FROM time_blocks WHERE profile_id = ? AND id = ? AND is_user_edited = 0"),
                { profileId, Json::uuidText(id) });
        }
        for (const TimeBlock& block : blocks)
            insertBlock(block);
    });
}
