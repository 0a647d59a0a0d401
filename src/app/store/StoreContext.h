#pragma once

#include "app/store/PersistenceState.h"
#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

class ActionFeedbackRepository;
class BacklogRepository;
class DayPlanRepository;
class PreferenceStore;
class ProjectCatalogRepository;
class SQLiteZedeRiviRepository;
class ThoughtsRepository;
class WeekPlanRepository;

// What every feature store shares, handed to each at construction by `AppStore`, which owns
// it: the clock and calendar, the repository and its roles (all null when storage never
// opened), the standard preferences, and the one published storage outcome.
class StoreContext {
public:
    virtual ~StoreContext() = default;

    virtual QDateTime now() const = 0;
    virtual Calendar calendar() const = 0;

    virtual const std::shared_ptr<SQLiteZedeRiviRepository>& repository() const = 0;
    virtual ActionFeedbackRepository* actionFeedbackRepository() const = 0;
    virtual DayPlanRepository* dayPlanRepository() const = 0;
    virtual ThoughtsRepository* thoughtsRepository() const = 0;
    virtual WeekPlanRepository* weekPlanRepository() const = 0;
    virtual BacklogRepository* backlogRepository() const = 0;
    virtual ProjectCatalogRepository* projectCatalogRepository() const = 0;
    virtual PreferenceStore& userDefaults() const = 0;

    // A failure stays published until the operation it belongs to succeeds again; a success
    // of another operation leaves it.
    virtual const PersistenceState& persistenceState() const = 0;
    virtual void reportStorageSuccess(const QString& operation) = 0;
    virtual void reportStorageFailure(const QString& operation, PersistenceState state) = 0;
    // Where the order of failure reports stands now, for an outcome that arrives after its place.
    virtual std::uint64_t storageReportMark() const = 0;
    // A failure as if reported at `mark`: a failure reported since then that still waits for
    // its own success stays the one published.
    virtual void reportStorageFailureAt(std::uint64_t mark, const QString& operation, PersistenceState state) = 0;
};
