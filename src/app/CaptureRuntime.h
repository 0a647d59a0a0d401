#pragma once

#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/browser/BrowserTabRelay.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ActivityCaptureService;
class BrowserTabCache;
class LinuxActivitySampler;
class SQLiteZedeRiviRepository;


// Runs activity capture for the life of the window application: opens the local database
// and samples this desktop every 5 seconds. The central store takes this over once it
// exists; until then the application owns one of these.
class CaptureRuntime : public QObject {
    Q_OBJECT
public:
    // Where the database lives and which desktop is sampled; the defaults are this user's
    // database file and this session's display.
    struct Options {
        std::optional<QString> databasePath;
        X11WindowSystem::Environment environment = X11WindowSystem::Environment::current();
        // Where the browser extension's host reports tabs; none: no browser domains.
        std::optional<QString> browserSocketPath = BrowserTabRelay::defaultSocketPath();
    };

    explicit CaptureRuntime(QObject* parent = nullptr);
    explicit CaptureRuntime(Options options, QObject* parent = nullptr);
    ~CaptureRuntime() override;

    // Opens the database at its default place and starts sampling. Returns false, with
    // the reason in `unavailableReason()`, when the database cannot be opened; nothing is
    // sampled then, so nothing is lost silently.
    bool start();
    // Closes the open draft so the last activity is written before the process ends.
    void stop();

    ActivityCaptureService* service() const { return m_service.get(); }
    const std::optional<QString>& unavailableReason() const { return m_unavailableReason; }

private:
    std::shared_ptr<SQLiteZedeRiviRepository> m_repository;
    std::shared_ptr<BrowserTabCache> m_browserTabs;
    std::unique_ptr<BrowserTabRelay> m_browserRelay;
    std::unique_ptr<LinuxActivitySampler> m_sampler;
    std::unique_ptr<ActivityCaptureService> m_service;
    std::optional<QString> m_unavailableReason;
    Options m_options;
};
