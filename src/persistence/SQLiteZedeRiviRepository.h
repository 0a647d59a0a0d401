#pragma once

#include "core/Calendar.h"
#include "core/Json.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/ivra/IvraSessionRepository.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/BacklogRepository.h"
#include "core/planning/DayPlanRepository.h"
#include "core/planning/ProjectCatalogRepository.h"
#include "core/planning/ThoughtsRepository.h"
#include "core/planning/WeekPlanRepository.h"
#include "core/repositories/ActivityEventRepository.h"
#include "core/repositories/BreakSessionRepository.h"
#include "core/repositories/DirectionRepository.h"
#include "core/repositories/FocusSessionRepository.h"
#include "core/repositories/FocusTimelineRepository.h"
#include "core/repositories/ProjectAffinityRepository.h"
#include "core/repositories/RecognitionRuleRepository.h"
#include "core/repositories/TimeBlockCorrectionRepository.h"
#include "core/repositories/ZedeRiviRepository.h"
#include "core/StorageProblem.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/PersistenceError.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <map>
#include <set>

class ActivityEventLoadCache;
class TimeBlockLoadCache;
struct StoredDayBlockRows;
struct WrittenBlockRow;
struct WrittenInferredFocusSessions;
struct LoadedFocusSessions;
class BlockMetadataDigests;
class RuntimeDiagnostics;
struct DirectionProjectMetadata;
struct ProjectColorCandidate;
struct PersistedBlockMetadata;
struct FocusSessionMetadata;
struct DirectionLabelMetadata;
template <typename T>
class DecodedByBytes;

// Where the repository takes the time, the calendar and the event log from; tests
// give fixed ones. Empty members mean the system's.
struct SQLiteRepositoryEnvironment {
    std::function<QDateTime()> clock;
    std::function<Calendar()> calendar;
    std::shared_ptr<RuntimeDiagnostics> diagnostics;
    // Keeps prepared statements and the decoded events of the last loads between calls
    // and writes only the generated rows that changed. Off, every call reads and writes
    // whole: the reference the same results are checked against.
    bool reusesWork = true;
    // Off, loaded events leave their captured metadata empty: it is still read, and a value
    // that does not decode fails the load as ever. For a reader that never looks at it.
    bool keepsEventMetadata = true;
};

// The local store: one SQLite file of the single local profile, with one connection per
// repository object. It implements every repository interface; each area of operations
// lives in its own source file (SQLiteZedeRiviRepository<Area>.cpp).
//
// Every write that takes more than one statement is one immediate transaction that first
// refreshes the profile row; a failed write rolls back whole and its error reaches the
// caller unchanged. Reads skip rows with missing or unknown values but fail as a whole on
// unreadable JSON or timestamps.
class SQLiteZedeRiviRepository final : public ActivityEventRepository,
                                       public FocusSessionRepository,
                                       public FocusTimelineRepository,
                                       public BreakSessionRepository,
                                       public ZedeRiviRepository,
                                       public DirectionRepository,
                                       public IvraSessionRepository,
                                       public RecognitionRuleRepository,
                                       public TimeBlockCorrectionRepository,
                                       public ProjectAffinityRepository,
                                       public ProjectCatalogRepository,
                                       public ActionFeedbackRepository,
                                       public BacklogRepository,
                                       public DayPlanRepository,
                                       public WeekPlanRepository,
                                       public ThoughtsRepository {
public:
    using Environment = SQLiteRepositoryEnvironment;
    struct ReadOnly {
        QString filePath;
        // Leave no -wal or -shm beside a file that has none (see SQLiteOpenMode).
        bool leavesNoTrace = false;
    };

    static inline const QString profileId = QStringLiteral("local-profile");

    // "<XDG data>/Pallamo/pallamo.sqlite".
    static QString defaultDatabasePath();

    // The writable repository: creates the file (owner-only, in an owner-only folder) and
    // its schema when missing, and brings the schema to the current version. A file that
    // is not a database, whose schema is damaged or that carries a newer schema fails here
    // with PersistenceError and is left as it is. Opening reads only the schema and its version
    // rows: damage in another table's pages fails, with the same error, the first read or
    // write that reaches them.
    explicit SQLiteZedeRiviRepository(std::optional<QString> filePath = std::nullopt, Environment environment = {});
    // A read-only repository on an existing file; no schema step runs, but a file that is
    // not a database or carries a newer schema fails here too.
    explicit SQLiteZedeRiviRepository(const ReadOnly& readOnly, Environment environment = {});
    ~SQLiteZedeRiviRepository() override;

    bool isReadOnly() const { return m_isReadOnly; }
    // Whether the file was there before this store opened it (a profile of an earlier run).
    bool openedExistingFile() const { return m_openedExistingFile; }
    // Closes the connection at quit (see LocalSQLiteDatabase::close); every later call fails.
    void close() noexcept;
    const QString& filePath() const { return m_filePath; }
    // Where the rows of the file were kept when the file at the path was replaced or removed
    // while open (a new file beside it); empty while nothing was.
    const QString& recoveryPath() const { return m_recoveryPath; }
    // What became of the file at the path this run, once it was replaced or removed while open;
    // kept until the repository closes.
    std::optional<FileReplacement> fileReplacement() const;
    struct FileCopy; // a copy of a lost file being made (SQLiteZedeRiviRepositoryFile.cpp)
    // At quit, once the file at the path was replaced or removed this run: a copy still being made
    // is waited for, and so is the way back to the path; the events are written into the file at
    // the path, or where it is one this program cannot use, into the file kept beside it (what
    // would otherwise be lost). Otherwise does nothing. Never throws.
    // True once the events are in a file (or there are none); false when they are in none (the
    // caller says so: nothing else will).
    bool keepBeside(const std::vector<CapturedActivityEvent>& events) noexcept;
    // Whether something other than a folder stands where the database's folder belongs (the
    // folder was moved away and a file put there): neither the file nor a copy beside it can be
    // written until the folder is back.
    bool folderPathHoldsFile() const;
    static QString folderPathHoldsFileMessage(const QString& folder);
    // The newest copy an earlier run kept beside the database at `databasePath`
    // (`<name>.recovered-<time>`) that can be read, with what it holds; its last end in
    // `calendar`'s zone. Read-only: nothing beside is changed.
    static std::optional<CopyBeside> copyBeside(const QString& databasePath, const Calendar& calendar);
    // The messages of the writes refused while the file at the path is not the one opened.
    static QString replacedFileMessage();
    static QString unusableReplacementMessage(const QString& recoveryPath);
    // The connection's page cache (see LocalSQLiteDatabase::releaseCachedPages).
    std::int64_t cachedPageBytes() const { return m_database ? m_database->cachedPageBytes() : 0; }
    void releaseCachedPages() noexcept
    {
        if (m_database)
            m_database->releaseCachedPages();
    }
    // In the background (nothing on screen) the connection keeps a page cache of
    // `backgroundPageCacheKiB`, which holds the day's reads; a whole-table read then passes
    // through it instead of staying. Back in the foreground it keeps the working size again.
    static constexpr int backgroundPageCacheKiB = 2048;
    // Only a change reaches the connection: each show of the window asks for the working size.
    void keepSmallPageCache(bool small) noexcept
    {
        if (!m_database || small == m_keepsSmallPageCache)
            return;
        m_keepsSmallPageCache = small;
        m_database->setPageCacheLimit(small ? backgroundPageCacheKiB : LocalSQLiteDatabase::workingPageCacheKiB);
    }
    // Every row this connection writes, by table (see LocalSQLiteDatabase::observeRowWrites).
    void observeRowWrites(LocalSQLiteDatabase::RowWriteObserver observer)
    {
        if (m_database)
            m_database->observeRowWrites(std::move(observer));
    }

    // --- activity events ---
    void appendActivityEvent(const CapturedActivityEvent& event) override;
    bool mergeActivityEventMetadata(const QUuid& eventID, const std::map<QString, QString>& metadata) override;
    std::vector<CapturedActivityEvent> loadActivityEvents(const QDateTime& from, const QDateTime& to) override;
    std::vector<CapturedActivityEvent> loadActivityEventsOverlapping(const QDateTime& from, const QDateTime& to) override;
    // The same load into `events`, whose elements' storage (their metadata maps above all) the
    // copy reuses: the minute's refresh loads nearly the same day again.
    void loadActivityEventsOverlapping(
        const QDateTime& from, const QDateTime& to, std::vector<CapturedActivityEvent>& events);
    void deleteActivityEvents(const QDateTime& from, const QDateTime& to) override;
    void deleteActivityEvent(const QUuid& id) override;
    // Appended events are committed without waiting for the disk and synced there on a thread of
    // the connection's own (SQLiteDurability::syncedAfter).
    AppendedEventSync takeAppendedEventSync() override;
    void syncAppendedEvents() override;
    // Every event appended so far is on the disk: its commit waited for it, or a sync that went
    // through covered it, and no failure is left untold.
    bool appendedEventsOnDisk();

    // --- focus and break sessions ---
    void saveFocusSession(const FocusSession& session) override;
    std::vector<FocusTimelineSession> loadFocusSessions(const QDateTime& from, const QDateTime& to) override;
    void replaceInferredFocusSessions(
        const std::vector<InferredFocusSession>& sessions, const QDateTime& from, const QDateTime& to) override;
    FocusInferenceConfiguration loadFocusInferenceConfiguration(
        const FocusInferenceConfiguration& defaultValue) override;
    std::vector<BreakSession> loadBreakSessions(const QDateTime& from, const QDateTime& to) override;
    void saveBreakSessions(const std::vector<BreakSession>& sessions) override;
    AutomaticBreakDetectionConfiguration loadAutomaticBreakDetectionConfiguration(
        const AutomaticBreakDetectionConfiguration& defaultValue) override;

    // --- time blocks ---
    TodayZedeRiviViewState loadTodayFlow(const TodayZedeRiviViewState& defaultState) override;
    std::vector<TimeBlock> loadTimeBlocks(const QDateTime& from, const QDateTime& to) override;
    void save(const TodayZedeRiviViewState& state) override;
    void saveGeneratedDraft(const TodayZedeRiviViewState& state) override;
    void updateTimeBlock(const TimeBlock& block) override;
    // Newest first, at most `limit`, blocks whose user note is not blank.
    std::vector<TimeBlock> loadTimeBlocksWithUserNotes(std::int64_t limit) override;
    std::optional<TimeBlock> loadTimeBlock(const QUuid& id) override;
    // The starts of the away blocks still open (idle, no end, not edited) that start before
    // `before`, earliest first.
    std::vector<QDateTime> openAwayBlockStartsBefore(const QDateTime& before);
    // For the replay command's repair: deletes the unedited rows of `replacing` and inserts
    // `blocks` (none of which may be user-edited).
    void replaceGeneratedBlocks(const std::vector<QUuid>& replacing, const std::vector<TimeBlock>& blocks);

    // --- directions ---
    DirectionViewState loadDirectionState(const DirectionViewState& defaultState) override;
    void saveDirectionState(const DirectionViewState& state) override;

    // --- Ivra sessions (SQLiteZedeRiviRepositoryIvra.cpp) ---
    // These tables have no profile column: every operation covers the whole file.
    std::vector<IvraConversation> loadIvraConversations() override;
    std::vector<IvraInvitationReceipt> loadIvraInvitationReceipts() override;
    std::vector<IvraMessage> loadIvraMessages(const QUuid& conversationID) override;
    void createIvraConversation(const IvraConversation& conversation, const IvraMessage& firstMessage) override;
    // Appending the very message already stored is a no-op; a different message on a
    // taken ordinal or turn fails instead of being dropped.
    void appendIvraUserMessage(const IvraMessage& message) override;
    void recoverInterruptedIvraTurns() override;
    void markIvraTurnPending(const QUuid& conversationID, const QUuid& turnID) override;
    void completeIvraTurn(const QUuid& conversationID, const QUuid& turnID, const IvraMessage& assistantMessage) override;
    void markIvraTurnUnavailable(const QUuid& conversationID, const QUuid& turnID, IvraTurnErrorCategory category) override;
    void renameIvraConversation(const QUuid& id, const QString& title, const QDateTime& updatedAt) override;
    void deleteIvraConversation(const QUuid& id) override;
    void clearIvraConversations() override;
    void saveIvraInvitationReceipt(const IvraInvitationReceipt& receipt) override;
    void clearAllIvraData() override;

    // --- recognition rules and correction signals (SQLiteZedeRiviRepositoryRecognition.cpp) ---
    std::vector<EventLabelRecognitionRule> loadRecognitionRules() override;
    void savePersonalAppCategory(const std::optional<TimeBlockLabel>& label, const AppCategoryIdentity& identity) override;
    std::vector<TimeBlockCorrectionSignal> loadCorrectionSignals(const QDateTime& since, std::int64_t limit) override;

    // --- project affinity (SQLiteZedeRiviRepositoryAffinity.cpp) ---
    std::vector<ProjectAffinityObservation> loadProjectAffinityObservations(std::int64_t limit) override;
    ProjectLearningConfiguration loadProjectLearningConfiguration() override;
    void saveProjectAffinityObservation(const ProjectAffinityObservation& observation,
        std::int64_t expectedGeneration) override;

    // --- project catalog (SQLiteZedeRiviRepositoryProjects.cpp) ---
    std::vector<ProjectCatalogRecord> loadProjectCatalog() override;
    // A read-only repository on this file, with this environment, whose reads see the file as
    // it is now: later commits of any connection stay out of them. For a load run on another
    // thread that must give what it would have given here and now. Throws PersistenceError
    // where no second connection can open (a file that does not exist, a closed repository).
    std::unique_ptr<SQLiteZedeRiviRepository> openReadSnapshot() const;
    // While deferred, an overlapping load takes no bound on the longest event (where most
    // events start before its range, it finds the ones reaching in from before by one pass
    // over the table): start-up loads each range once, and the scan that takes the bound
    // only pays for itself over the later loads.
    void deferEventSpanBound(bool deferred) { m_eventSpanDeferred = deferred; }
    // Takes the metadata digests `other` decoded, so later loads here do not decode them again.
    // Call between loads, on the thread that uses this repository, with `other` idle.
    void adoptMetadataDigests(SQLiteZedeRiviRepository& other);
    ProjectDetailSnapshot loadProjectDetail(const QUuid& projectID, const QDateTime& now, const Calendar& calendar) override;
    void setProjectStatus(ProjectLifecycleStatus status, const QUuid& projectID) override;
    void setProjectColor(ThemeColorToken colorToken, const QUuid& projectID) override;
    void setProjectName(const QString& name, const QUuid& projectID) override;
    void deleteProject(const QUuid& projectID) override;

    // --- todos, recurrences and backlog (SQLiteZedeRiviRepositoryTodos.cpp) ---
    // Loads are oldest first (creation time, then identifier text).
    std::vector<ActionTodo> loadActionTodos() override;
    void saveActionTodo(const ActionTodo& todo) override;
    void saveActionTodos(const std::vector<ActionTodo>& todos) override;
    std::vector<ActionTodoRecurrenceDefinition> loadActionTodoRecurrences() override;
    // A later save cannot move `startsOn`.
    void saveActionTodoRecurrence(const ActionTodoRecurrenceDefinition& definition) override;
    void saveRecurringTodo(const ActionTodoRecurrenceDefinition& definition, const ActionTodo& todo) override;
    std::vector<BacklogItem> loadBacklogItems() override;
    void saveBacklogItem(const BacklogItem& item) override;
    void deleteBacklogItem(const QUuid& id) override;
    void promoteBacklogItem(const QUuid& id, const ActionTodo& todo) override;

    // --- day plan and week plan (SQLiteZedeRiviRepositoryPlans.cpp) ---
    std::optional<DayPlanSelection> loadDayPlanSelection(const QString& localDateKey) override;
    DayPlanSelection saveDayPlanSelection(const DayPlanSelection& selection) override;
    std::vector<ProjectWeeklyContext> loadProjectWeeklyContexts(const QString& localWeekStartKey) override;
    ProjectWeeklyContext saveProjectWeeklyContext(const ProjectWeeklyContext& context) override;
    std::vector<ProjectWeeklyContext> saveProjectWeeklyContexts(const std::vector<ProjectWeeklyContext>& contexts) override;
    void removeProjectWeeklyContext(const QString& localWeekStartKey, const QUuid& projectID) override;
    std::optional<WeeklyFeedbackJudgment> loadWeeklyFeedbackJudgment(const QString& localWeekStartKey) override;
    WeeklyFeedbackJudgment saveWeeklyFeedbackJudgment(const WeeklyFeedbackJudgment& judgment) override;

    // --- daily review and daily close (SQLiteZedeRiviRepositoryDailyReview.cpp) ---
    std::optional<DailyReview> loadDailyReview(const QString& localDateKey) override;
    std::optional<PersistedDailyReviewDraft> loadDailyReviewDraft(const QString& localDateKey) override;
    void saveDailyReviewDraft(const PersistedDailyReviewDraft& draft) override;
    void saveDailyClose(
        const std::vector<ActionTodo>& todoUpdates, const DailyReview& review, const QString& nextDayKey) override;

    // --- morning thoughts (SQLiteZedeRiviRepositoryThoughts.cpp) ---
    std::optional<MorningThought> loadMorningThought(const QString& localDateKey) override;
    std::vector<MorningThought> loadMorningThoughts(int limit) override;
    void saveMorningThought(const MorningThought& thought) override;
    void deleteMorningThought(const QString& localDateKey) override;

private:
    // Schema (SQLiteZedeRiviRepositorySchema.cpp).
    void openGuarded(const std::function<void()>& body);
    void applySchema();
    void refuseNewerSchema();
    bool hasColumn(const QString& table, const QString& definition);
    void addColumnIfMissing(const QString& table, const QString& definition);
    void runVersionStep(int version, const std::function<void()>& body);
    std::vector<ProjectColorCandidate> catalogColorCandidates();
    void migrateStableProjectColors();
    void migrateSundayWeekKeys();
    void migrateRecurringTodos();

    // The file at the path, checked before every write (SQLiteZedeRiviRepositoryFile.cpp).
    void guardFileBeforeWrite();
    void startCopyOfLostFile(bool logRemoved);
    bool finishCopyOfLostFile(bool wait);
    void removeOwnLogAtPath();
    void waitForFileCopies() noexcept;
    void returnToPath();
    bool pathHoldsUsableDatabase() const;
    // This run's event changes since `since` (a count of capture's event writes), from `from`.
    void carryOverEvents(LocalSQLiteDatabase& from, std::uint64_t since);
    void forgetKeptWork();
    QString newFileBeside(const QString& kind) const;

    // Profile and converters (SQLiteZedeRiviRepository.cpp).
    void upsertProfile();
    void refuseIfReadOnly(const QString& message) const;
    QDateTime now() const;
    Calendar calendar() const;
    QString nowText() const { return stored(now()); }
    static QString stored(const QDateTime& moment);
    static std::optional<QString> stored(const std::optional<QDateTime>& moment);
    static QDateTime date(const QString& text);
    static std::optional<QDateTime> optionalDate(const std::optional<QString>& text);

    template <typename T>
    static QString encodeJSON(const T& value)
    {
        return QString::fromUtf8(encodeJSONBytes(value));
    }
    // The same as the UTF-8 bytes the column stores.
    template <typename T>
    static QByteArray encodeJSONBytes(const T& value)
    {
        return Json::write(Json::encode(value));
    }
    // Bytes that are not UTF-8 fail with `notUTF8Detail`; decoding errors pass unchanged.
    template <typename T>
    static T decodeJSON(const QByteArray& bytes, const char* notUTF8Detail = "Metadata is not UTF-8.")
    {
        return Json::decode<T>(parseJSON(bytes, notUTF8Detail));
    }
    static QJsonValue parseJSON(const QByteArray& bytes, const char* notUTF8Detail);

    // Activity events (SQLiteZedeRiviRepositoryEvents.cpp).
    void insertActivityEvent(const CapturedActivityEvent& event);
    void loadActivityEvents(const QDateTime& from, const QDateTime& to, bool includeOverlapping,
        std::vector<CapturedActivityEvent>& into);
    // The whole load of a range, kept in the load cache.
    void loadActivityEventsWhole(const QDateTime& from, const QDateTime& to, bool includeOverlapping,
        std::int64_t dataVersion, std::uint64_t writes, std::vector<CapturedActivityEvent>& into);
    ActivityEventLoadCache& eventLoads();
    static std::map<QString, QString> decodeStringDictionary(const QByteArray& bytes);

    // Time blocks (SQLiteZedeRiviRepositoryBlocks.cpp).
    enum class BlockRange { startingIn, overlapping, overlappingOrStartingIn };
    void ensureProfileAndDefaults(const TodayZedeRiviViewState& state);
    void removeLegacyMockSeedBlocks();
    std::map<QUuid, Theme> loadProjects();
    std::map<QUuid, DirectionLabel> loadDirectionLabelsByID();
    std::vector<TimeBlock> loadBlocks(const std::map<QUuid, Theme>& projects,
        const std::map<QUuid, DirectionLabel>& labelsByID, const QString& condition,
        const LocalSQLiteDatabase::Bindings& bindings);
    // Each readable row's block with its stored start and rowid, in the query's order.
    using BlockVisitor = std::function<void(TimeBlock, const QString& start, std::int64_t rowID)>;
    // `byID`: the condition names the rows by identifier, which the rows are found by.
    void visitBlocks(const std::map<QUuid, Theme>& projects, const std::map<QUuid, DirectionLabel>& labelsByID,
        const QString& condition, const LocalSQLiteDatabase::Bindings& bindings, const BlockVisitor& take,
        bool byID = false);
    std::vector<TimeBlock> loadBlocks(const QDateTime& from, const QDateTime& to, BlockRange range);
    template <typename Row, typename MetadataOf>
    static std::optional<TimeBlock> blockOfRow(const Row& row, const std::optional<QString>& startText,
        const std::map<QUuid, Theme>& projects, const std::map<QUuid, DirectionLabel>& labelsByID,
        const MetadataOf& metadataOf);
    // Returns the row's content (as `blockContent`).
    LocalSQLiteDatabase::Bindings insertBlock(const TimeBlock& block);
    // The stored values of a block's row from project_id to metadata_json, in column order.
    // When reusing work, the metadata is kept as decoded by its bytes where the decode would
    // give it back exactly, so a load of the row does not decode what was just written.
    LocalSQLiteDatabase::Bindings blockContent(const TimeBlock& block);
    // The generated draft's rows, inside the caller's transaction: every unedited row of the
    // day rewritten, or (`onlyChanged`) only the rows whose content differs, which reads
    // back the same; false when that cannot keep the order of equal start times.
    // `rows` is the day's memory copy, kept up to date with every row written here.
    // `rowsKnown`: `rows` already holds the day as stored, so it is not read. `written`
    // gains the identifier of every row written by identifier.
    bool writeGeneratedDraftRows(const TodayZedeRiviViewState& state, const ZedeRiviDayRange& day, bool onlyChanged,
        StoredDayBlockRows& rows, bool rowsKnown, std::vector<WrittenBlockRow>& written);
    bool updateUserEditedBlockBoundaryAndState(const TimeBlock& block);
    void upsertProjects(const std::vector<Theme>& projects);
    void upsertSystemLabels();
    static PersistedBlockMetadata decodeMetadata(const QByteArray& bytes);

    // Directions (SQLiteZedeRiviRepositoryDirections.cpp).
    std::vector<DirectionLabel> loadDirectionLabels(bool includeLegacy);
    void upsertDirectionLabels(const std::vector<DirectionLabel>& labels);
    void upsertDirections(const std::vector<Direction>& directions);
    void upsertDirectionExpectation(const Direction& direction);
    std::map<QUuid, DirectionExpectation> loadDirectionExpectations();
    std::vector<Direction> loadDirections();
    void ensureDirectionDefaults(const DirectionViewState& state);
    void migrateFixedDirectionLabels(const std::vector<DirectionLabel>& labels);
    static DirectionProjectMetadata decodeDirectionProjectMetadata(const QByteArray& bytes);
    static bool defaultFocusEligibility(const QUuid& labelID);
    static bool defaultBreakDetectionEligibility(const QUuid& labelID);

    // Focus and break sessions (SQLiteZedeRiviRepositorySessions.cpp).
    template <typename T>
    T loadSetting(const QString& key, const T& defaultValue);

    // Ivra sessions (SQLiteZedeRiviRepositoryIvra.cpp).
    void insertIvraConversationIfNeeded(const IvraConversation& conversation);
    // False when a stored row took the message's identity, ordinal or turn and role.
    bool insertIvraMessageIfNeeded(const IvraMessage& message);
    bool isStoredIvraMessage(const IvraMessage& message);
    void touchIvraConversation(const QUuid& id, const QDateTime& at);
    std::optional<QString> existingIvraMessageID(const QUuid& conversationID, const QUuid& turnID, IvraMessageRole role);
    QString ivraMessageID(const QUuid& conversationID, const QUuid& turnID, IvraMessageRole role);
    std::vector<IvraMessageSource> loadIvraMessageSources(const QUuid& messageID);

    // --- recognition rules and correction signals (SQLiteZedeRiviRepositoryRecognition.cpp) ---
    void seedSystemRecognitionRules();

    // The remembered digests of block metadata that the catalog, detail, delete and
    // correction loads read (BlockMetadataDigests.h); made on first use.
    BlockMetadataDigests& metadataDigests();

    // --- project catalog (SQLiteZedeRiviRepositoryProjects.cpp) ---
    void updateCatalogProject(const QString& assignment, const SQLiteBinding& value, const QUuid& projectID);
    void detachBlocksFromProject(const QUuid& projectID, const QString& moment);

    // --- todos, recurrences and backlog (SQLiteZedeRiviRepositoryTodos.cpp) ---
    // Writes one todo row inside the caller's transaction; the daily close uses it too.
    void upsertActionTodoRecord(const ActionTodo& todo, const QString& trimmedTitle);
    void upsertBacklogItemRecord(const BacklogItem& item, const QString& trimmedTitle);
    // Checks a definition and writes its row inside the caller's transaction.
    void upsertRecurrenceRecord(const ActionTodoRecurrenceDefinition& definition);
    static QString storableTodoTitle(const ActionTodo& todo);
    static std::optional<ActionTodoRecurrenceSnapshot> recurrenceSnapshot(
        const SQLiteRow& row, int idColumn, int scheduleColumn);

    // --- day plan and week plan (SQLiteZedeRiviRepositoryPlans.cpp) ---
    // The day's open and completed day todos: the only ones a day plan may name.
    std::set<QUuid> validDayPlanTodoIDs(const QString& localDateKey);

    // --- daily review and daily close (SQLiteZedeRiviRepositoryDailyReview.cpp) ---
    bool isOpenDayTodo(const QUuid& todoID, const QString& dayKey);
    void upsertDailyReviewRecord(const DailyReview& review);

    std::unique_ptr<LocalSQLiteDatabase> m_database;
    std::shared_ptr<BlockMetadataDigests> m_metadataDigests; // recognition and catalog loads
    std::unique_ptr<ActivityEventLoadCache> m_eventLoads; // the last event loads, made on first use
    // Block and focus session metadata decoded by their stored bytes (DecodedByBytes.h).
    std::shared_ptr<DecodedByBytes<PersistedBlockMetadata>> m_blockMetadataByBytes;
    std::shared_ptr<DecodedByBytes<FocusSessionMetadata>> m_focusMetadataByBytes;
    std::shared_ptr<DecodedByBytes<DirectionLabelMetadata>> m_labelMetadataByBytes;
    // The last loads of a few ranges' blocks (TimeBlockLoadCache.h), made on first use.
    std::unique_ptr<TimeBlockLoadCache> m_blockLoads;
    // What this connection wrote last (StoredDayBlockRows.h): the rows of the day last
    // saved and the inferred focus sessions last replaced; none until such a write succeeds.
    std::shared_ptr<StoredDayBlockRows> m_storedDayRows;
    std::shared_ptr<WrittenInferredFocusSessions> m_lastInferredFocusWrite;
    std::shared_ptr<LoadedFocusSessions> m_lastFocusLoad; // kept only when reusing work
    // A read of a small table, kept while nothing can have changed it: no commit of another
    // connection since (`dataVersion`) and no statement of this one naming the table. Reads
    // made inside a transaction are not kept: a rollback would undo what they saw.
    template <typename Value>
    struct KeptRead {
        std::int64_t dataVersion = 0;
        std::uint64_t writes = 0;
        Value value;
    };
    std::optional<KeptRead<std::map<QUuid, Theme>>> m_keptProjects;
    // The last correction signals read (uncut, in their order, each with its row's stored
    // updated_at) and what they were read after: a later read with the same or a later start
    // serves from them while the only writes since are generated saves' rows that neither
    // were nor are edited rows of the window (see loadCorrectionSignals).
    struct KeptCorrectionSignals {
        QString since;
        std::int64_t dataVersion = 0;
        std::uint64_t blockWrites = 0;
        std::uint64_t projectWrites = 0;
        std::vector<std::pair<TimeBlockCorrectionSignal, QString>> signals;
    };
    std::optional<KeptCorrectionSignals> m_keptCorrectionSignals;
    bool m_keepsSmallPageCache = false;
    std::optional<KeptRead<std::vector<DirectionLabel>>> m_keptLabels; // legacy labels included
    // What the last committed generated save's upserts of the projects and the system labels
    // left as given; while nothing can have changed those rows since and the save asks for
    // the same, they are not run again.
    struct EnsuredDefaults {
        std::int64_t dataVersion = 0;
        std::uint64_t projectWrites = 0;
        std::uint64_t labelWrites = 0;
        std::vector<Theme> themes;
        friend bool operator==(const EnsuredDefaults&, const EnsuredDefaults&) = default;
    };
    // The profile row as the last upsert of this connection left it; while no other
    // connection committed, no statement of this one named the table and no transaction
    // was rolled back since, an upsert of the same zone is not run again (nearly every write
    // upserts the profile first).
    struct EnsuredProfile {
        std::int64_t dataVersion = 0;
        std::uint64_t writes = 0;
        std::uint64_t rollbacks = 0;
        QString timeZone;
        friend bool operator==(const EnsuredProfile&, const EnsuredProfile&) = default;
    };
    std::optional<EnsuredProfile> m_ensuredProfile;
    // How long the profile's longest stored event lasts, so an overlapping load reads only the
    // events that start that long before its range instead of every earlier one. Kept while no
    // other connection committed and no transaction was rolled back since, and every
    // statement of this one naming the table was an event write that updated it. None:
    // an open event or a timestamp of another form is stored, so no bound holds.
    struct EventSpanBound {
        std::int64_t dataVersion = 0;
        std::uint64_t writes = 0;
        std::uint64_t rollbacks = 0;
        std::optional<qint64> longestMs;
    };
    std::optional<EventSpanBound> m_eventSpan;
    bool m_eventSpanDeferred = false;
    std::optional<qint64> longestEventSpan(std::int64_t dataVersion, std::uint64_t writes);
    // After an event write that took the table's write count from `before`: the event's
    // own span widens the kept bound, or, with no event, nothing changed the times.
    void noteEventSpanWrite(std::uint64_t before, const CapturedActivityEvent* event);
    std::optional<EnsuredDefaults> m_ensuredDefaults;
    EnsuredDefaults defaultsAsNow(std::int64_t dataVersion, const std::vector<Theme>& themes) const;
    bool m_isReadOnly = false;
    bool m_openedExistingFile = false;
    QString m_filePath;
    // The connection is on the recovery file: the file at the path is not (yet) usable.
    bool m_writesBeside = false;
    bool m_keepingBeside = false; // keepBeside is writing: the guard lets it
    // Capture's own event write is under way: while the path is unusable it goes into the copy
    // beside, so that what capture took is on the disk as it closes.
    bool m_capturedEventWrite = false;
    bool m_capturedEventRemoval = false; // of them, a removal
    // The events this run wrote and the ones it removed, each with the count of capture's event
    // writes at its last change: what is carried back to the path, as it last stood.
    std::map<QUuid, std::uint64_t> m_eventsWrittenThisRun;
    // The events appended since the last sync of the log that went through, each as last written,
    // with the connection (its opening order) and the commit that wrote it.
    struct AppendedEvent {
        std::uint64_t connection = 0;
        std::uint64_t commit = 0;
        CapturedActivityEvent event;
    };
    std::vector<AppendedEvent> m_eventsAwaitingSync;
    std::uint64_t m_logSyncConnection = 0;
    std::uint64_t m_logSyncFailuresSeen = 0;
    // The last commit when unsynced events were handed out: the failure stands until a sync of a
    // later commit (their appends again) goes through.
    std::optional<std::uint64_t> m_unsyncedHandedOutAt;
    void forgetAwaitingSync(const std::function<bool(const CapturedActivityEvent&)>& which);
    // The counts of the connection's log syncs; a new connection's start anew.
    LocalSQLiteDatabase::LogSyncs currentLogSyncs();
    std::map<QUuid, std::uint64_t> m_eventsRemovedThisRun;
    std::uint64_t m_capturedEventChanges = 0;
    QString m_recoveryPath;
    // A copy of the lost file (or of the copy, back to an empty path) made on a thread of its
    // own; shared by every connection of the process that lost the same file.
    std::shared_ptr<FileCopy> m_copying;
    std::shared_ptr<FileCopy> m_restoring;
    // The last copy of a lost file this repository used: kept so that another connection of the
    // process that lost the same file finds it.
    std::shared_ptr<FileCopy> m_lostFileCopy;
    std::shared_future<void> m_closingLostFile; // the lost file's connection, closing
    // The path's file as it was when last found unusable (device, inode, size, change time):
    // it is looked at again only once it changed.
    std::optional<std::array<std::int64_t, 4>> m_refusedAtPath;
    Environment m_environment;
};
