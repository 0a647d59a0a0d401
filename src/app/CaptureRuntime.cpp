#include "app/CaptureRuntime.h"

#include "capture/ActivityCaptureService.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/browser/BrowserTabRelay.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCaptureRuntime, "com.rostelm.keltari.capture.runtime")

CaptureRuntime::CaptureRuntime(QObject* parent)
    : CaptureRuntime(Options {}, parent)
{
}

CaptureRuntime::CaptureRuntime(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

CaptureRuntime::~CaptureRuntime()
{
    stop();
}

bool CaptureRuntime::start()
{
    if (m_service)
        return true;
    try {
        m_repository = std::make_shared<SQLiteZedeRiviRepository>(m_options.databasePath);
    } catch (const PersistenceError& error) {
        m_unavailableReason = error.errorDescription();
        qCWarning(lcCaptureRuntime, "capture not started reason=database_unavailable");
        return false;
    }
    m_browserTabs = std::make_shared<BrowserTabCache>();
    if (m_options.browserSocketPath) {
        m_browserRelay = std::make_unique<BrowserTabRelay>(m_browserTabs, *m_options.browserSocketPath);
        m_browserRelay->listen();
    }
    m_sampler = std::make_unique<LinuxActivitySampler>(m_options.environment, m_browserTabs);
    auto* sampler = m_sampler.get();
    m_service = std::make_unique<ActivityCaptureService>(
        m_repository,
        [sampler](const QDateTime& now, double idleThreshold, bool visualContextEnabled) {
            return sampler->capture(now, idleThreshold, visualContextEnabled);
        },
        ActivityCaptureService::Options {});
    m_service->start();
    return true;
}

void CaptureRuntime::stop()
{
    if (m_service)
        m_service->stopCurrentEvent(QDateTime::currentDateTimeUtc());
}
