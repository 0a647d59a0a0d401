#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "persistence/BlockMetadataDigests.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "persistence/TimeBlockLoadCache.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString personalMemorySource = QStringLiteral("personalMemory");
const QString correctionSeparator = QStringLiteral(" -> ");

// The columns of one rule, in the order of the insert statements below.
LocalSQLiteDatabase::Bindings ruleColumns(const EventLabelRecognitionRule& rule, const SQLiteBinding& profile,
    bool isEnabled, const QString& moment, const QString& patternsJSON, const QString& distributionJSON)
{
    return { rule.id, profile, Json::enumName(rule.source), Json::enumName(rule.matcher.kind), patternsJSON,
        distributionJSON, Json::enumName(rule.specificity()), rule.confidence, rule.supportCount,
        rule.catalogVersion, isEnabled, moment, moment };
}

const QString insertRule = QStringLiteral(
    "INSERT INTO recognition_rules (id, profile_id, source, match_scope, match_value_json,"
    " label_probabilities_json, specificity, confidence, support_count, catalog_version, is_enabled,"
    " last_used_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)");

std::vector<QString> patternList(const EventLabelRecognitionRuleMatcher& matcher)
{
    return { matcher.patterns.begin(), matcher.patterns.end() };
}

// "before -> after" gives both values; a detail without exactly one separator is only
// the value after the correction.
std::pair<std::optional<QString>, std::optional<QString>> correctionValues(const std::optional<QString>& detail)
{
    if (!detail || detail->isEmpty())
        return {};
    const QStringList parts = detail->split(correctionSeparator);
    if (parts.size() == 2)
        return { parts[0], parts[1] };
    return { std::nullopt, *detail };
}

} // namespace

// --- recognition rules ----------------------------------------------------------------

// A stored system rule takes the catalog's values only when the catalog is newer; what
// the user switched off stays off.
void SQLiteZedeRiviRepository::seedSystemRecognitionRules()
{
    const QString moment = nowText();
    const QString statement = insertRule
        + QStringLiteral(" ON CONFLICT(id) DO UPDATE SET source = excluded.source, match_scope = excluded.match_scope,"
                         " match_value_json = excluded.match_value_json,"
                         " label_probabilities_json = excluded.label_probabilities_json,"
                         " specificity = excluded.specificity, confidence = excluded.confidence,"
                         " catalog_version = excluded.catalog_version, updated_at = excluded.updated_at"
                         " WHERE recognition_rules.catalog_version < excluded.catalog_version");
    for (const EventLabelRecognitionRule& rule : EventLabelRecognitionRuleCatalog::rules()) {
        m_database->execute(statement,
            ruleColumns(rule, SQLiteBinding(), rule.isEnabled, moment, encodeJSON(patternList(rule.matcher)),
                encodeJSON(rule.distribution)));
    }
}

std::vector<EventLabelRecognitionRule> SQLiteZedeRiviRepository::loadRecognitionRules()
{
    if (!m_isReadOnly) {
        m_database->transaction([&] {
            upsertProfile();
            seedSystemRecognitionRules();
        });
    }

    std::vector<EventLabelRecognitionRule> rules;
    m_database->query(QStringLiteral("SELECT id, match_scope, match_value_json, label_probabilities_json, specificity,"
                                     " source, confidence, support_count, catalog_version, is_enabled"
                                     " FROM recognition_rules WHERE profile_id IS NULL OR profile_id = ?"
                                     " ORDER BY id ASC"),
        { profileId }, [&](const SQLiteRow& row) {
            const auto id = row.text(0);
            const auto kind = Json::enumFromName<EventLabelRecognitionRuleMatchKind>(row.text(1).value_or(QString()));
            const auto patternsBytes = row.bytes(2);
            const auto distributionBytes = row.bytes(3);
            const auto specificity
                = Json::enumFromName<EventLabelRecognitionSpecificity>(row.text(4).value_or(QString()));
            const auto source = Json::enumFromName<EventLabelRecognitionRuleSource>(row.text(5).value_or(QString()));
            const auto confidence = row.real(6);
            if (!id || !kind || !patternsBytes || !distributionBytes || !specificity || !source || !confidence)
                return;
            const auto patterns = decodeJSON<std::vector<QString>>(*patternsBytes);
            auto matcher = EventLabelRecognitionRuleMatcher::make(*kind, QStringList(patterns.begin(), patterns.end()));
            auto distribution = decodeJSON<EventLabelRecognitionRuleDistribution>(*distributionBytes);
            auto rule = EventLabelRecognitionRule::make(*id, std::move(matcher), std::move(distribution), *source,
                *confidence, row.int64(7), row.int64(8), row.integer(9) == 1);
            if (*specificity != rule.specificity() || rule.id.isEmpty() || rule.distribution.probabilities.empty())
                return;
            rules.push_back(std::move(rule));
        });
    return rules;
}

void SQLiteZedeRiviRepository::savePersonalAppCategory(
    const std::optional<TimeBlockLabel>& label, const AppCategoryIdentity& identity)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save an App category."));
    if (label && !isSelectable(*label))
        throw PersistenceError::invalidMetadata(QStringLiteral("App category must use a selectable Label."));

    m_database->transaction([&] {
        upsertProfile();
        if (!label) {
            m_database->execute(
                QStringLiteral("DELETE FROM recognition_rules WHERE profile_id = ? AND id = ? AND source = ?"),
                { profileId, identity.personalRuleID(), personalMemorySource });
            return;
        }
        // A rule without a pattern would match nothing and could never be told apart
        // from another identity's: refuse it like a rule that cannot be made.
        const auto rule = identity.personalRule(*label);
        if (!rule || rule->matcher.patterns.isEmpty())
            throw PersistenceError::invalidMetadata(QStringLiteral("App category requires a stable App identity."));
        m_database->execute(insertRule
                + QStringLiteral(" ON CONFLICT(id) DO UPDATE SET profile_id = excluded.profile_id,"
                                 " source = excluded.source, match_scope = excluded.match_scope,"
                                 " match_value_json = excluded.match_value_json,"
                                 " label_probabilities_json = excluded.label_probabilities_json,"
                                 " specificity = excluded.specificity, confidence = excluded.confidence,"
                                 " support_count = excluded.support_count, catalog_version = excluded.catalog_version,"
                                 " is_enabled = 1, updated_at = excluded.updated_at"),
            ruleColumns(*rule, profileId, true, nowText(), encodeJSON(patternList(rule->matcher)),
                encodeJSON(rule->distribution)));
    });
}

// --- correction signals ---------------------------------------------------------------

BlockMetadataDigests& SQLiteZedeRiviRepository::metadataDigests()
{
    if (!m_metadataDigests)
        m_metadataDigests = std::make_shared<BlockMetadataDigests>(&SQLiteZedeRiviRepository::decodeMetadata);
    return *m_metadataDigests;
}

// The read has no index to go by and reads every block of the year; each minute's save
// reloads it. A kept read serves while nothing it holds can have changed: no commit of
// another connection, no write to the projects, and every block written since is a
// generated save's row that is neither among the kept signals nor an edited row of the
// window now. A later start only drops the signals older than it.
std::vector<TimeBlockCorrectionSignal> SQLiteZedeRiviRepository::loadCorrectionSignals(
    const QDateTime& since, std::int64_t limit)
{
    const QString sinceText = stored(since);
    const auto n = static_cast<size_t>(std::max<std::int64_t>(0, limit));
    const bool keeps = m_environment.reusesWork && !m_database->isInTransaction();
    const std::int64_t version = keeps ? m_database->dataVersion() : 0;
    const std::uint64_t blockWrites = m_database->writesNaming(QStringLiteral("time_blocks"));
    const std::uint64_t projectWrites = m_database->writesNaming(QStringLiteral("projects"));
    if (keeps && m_keptCorrectionSignals && m_blockLoads) {
        KeptCorrectionSignals& kept = *m_keptCorrectionSignals;
        std::optional<std::vector<QUuid>> written;
        if (kept.dataVersion == version && kept.projectWrites == projectWrites && sinceText >= kept.since)
            written = m_blockLoads->writtenBetween(kept.blockWrites, blockWrites);
        const auto touchesSignals = [&](const std::vector<QUuid>& ids) {
            if (ids.empty())
                return false;
            QJsonArray texts;
            for (const QUuid& id : ids) {
                for (const auto& [signal, updated] : kept.signals) {
                    if (signal.blockId == id)
                        return true;
                }
                // A row the last write deleted or left whole as unedited is no edited row now.
                const WrittenBlockRow* row = m_blockLoads->writtenRow(id);
                if (row && (row->deleted || row->leftWholeUnedited()))
                    continue;
                texts.append(Json::uuidText(id));
            }
            if (texts.isEmpty())
                return false;
            // `+profile_id`: the rows are looked up by identifier.
            return m_database->scalarInt(
                       QStringLiteral("SELECT count(*) FROM time_blocks WHERE +profile_id = ?"
                                      " AND id IN (SELECT value FROM json_each(?))"
                                      " AND is_user_edited = 1 AND updated_at >= ?"),
                       { profileId, QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)),
                           sinceText })
                > 0;
        };
        if (written && !touchesSignals(*written)) {
            std::erase_if(kept.signals, [&](const auto& signal) { return signal.second < sinceText; });
            kept.since = sinceText;
            kept.blockWrites = blockWrites;
            std::vector<TimeBlockCorrectionSignal> found;
            found.reserve(std::min(n, kept.signals.size()));
            for (size_t i = 0; i < kept.signals.size() && i < n; ++i)
                found.push_back(kept.signals[i].first);
            return found;
        }
    }
    m_keptCorrectionSignals.reset();

    struct Row {
        QUuid id;
        QString startText;
        std::optional<QString> endText;
        QString title;
        QString labelText;
        QString updatedText;
        std::optional<QString> themeName;
        size_t metadata;
    };
    std::vector<Row> rows;
    auto digests = metadataDigests().pass(false);
    m_database->query(
        QStringLiteral("SELECT time_blocks.id, time_blocks.start_at, time_blocks.end_at, time_blocks.title,"
                       " time_blocks.label, time_blocks.metadata_json, time_blocks.updated_at, projects.name"
                       " FROM time_blocks LEFT JOIN projects ON projects.id = time_blocks.project_id"
                       " WHERE time_blocks.profile_id = ? AND time_blocks.updated_at >= ?"
                       " AND time_blocks.is_user_edited = 1 ORDER BY time_blocks.updated_at DESC"),
        { profileId, stored(since) }, [&](const SQLiteRow& row) {
            const auto id = Json::parseUuidText(row.text(0).value_or(QString()));
            const auto startText = row.text(1);
            const auto title = row.text(3);
            const auto labelText = row.text(4);
            const auto metadataBytes = row.bytes(5);
            const auto updatedText = row.text(6);
            if (!id || !startText || !title || !labelText || !metadataBytes || !updatedText)
                return;
            rows.push_back({ *id, *startText, row.text(2), *title, *labelText, *updatedText, row.text(7),
                digests.add(*metadataBytes) });
        });
    digests.finish();

    std::vector<std::pair<TimeBlockCorrectionSignal, QString>> found;
    for (const Row& row : rows) {
        const BlockMetadataDigest& metadata = digests[row.metadata];
        const QDateTime startAt = date(row.startText);
        const std::optional<QDateTime> endAt = optionalDate(row.endText);
        const QDateTime happenedAt = date(row.updatedText);
        const auto label = Json::enumFromName<TimeBlockLabel>(row.labelText);
        for (const Evidence& evidence : metadata.corrections) {
            const auto kind = correctionKindFromTitle(evidence.title);
            if (!kind)
                continue;
            auto [before, after] = correctionValues(evidence.detail);
            found.push_back({ TimeBlockCorrectionSignal { evidence.id, happenedAt, row.id, *kind, row.title,
                                  std::move(before), std::move(after), row.themeName, label, startAt, endAt },
                row.updatedText });
        }
    }
    std::stable_sort(found.begin(), found.end(),
        [](const auto& a, const auto& b) { return a.first.happenedAt > b.first.happenedAt; });
    std::vector<TimeBlockCorrectionSignal> signals;
    signals.reserve(std::min(n, found.size()));
    for (size_t i = 0; i < found.size() && i < n; ++i)
        signals.push_back(found[i].first);
    if (keeps && !m_database->isInTransaction())
        m_keptCorrectionSignals = KeptCorrectionSignals { sinceText, version, blockWrites, projectWrites, std::move(found) };
    return signals;
}
