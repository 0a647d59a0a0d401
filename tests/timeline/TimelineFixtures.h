#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/StableID.h"

#include <QDateTime>
#include <QUrl>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Small builders for captured events; every identifier derives from a name so fixtures are
// readable and stable.
namespace Fixture {

inline QUuid id(const QString& name) { return StableID::uuid(QStringLiteral("fixture"), { name }); }

// A moment on 5 March 2025, given in UTC.
inline QDateTime at(int hour, int minute, double second = 0)
{
    const auto ms = static_cast<qint64>(second * 1000.0 + 0.5);
    return QDateTime(QDate(2025, 3, 5), QTime(hour, minute), Qt::UTC).addMSecs(ms);
}

struct Event {
    CapturedActivityEvent value;

    Event(const QString& name, const QDateTime& start, std::optional<QDateTime> end)
    {
        value.id = id(name);
        value.startedAt = start;
        value.endedAt = end;
    }
    Event& type(CapturedActivityEventType t)
    {
        value.eventType = t;
        return *this;
    }
    Event& app(const QString& name)
    {
        value.appName = name;
        return *this;
    }
    Event& bundle(const QString& bundleId)
    {
        value.bundleId = bundleId;
        return *this;
    }
    Event& title(const QString& windowTitle)
    {
        value.windowTitle = windowTitle;
        return *this;
    }
    Event& browserTitle(const QString& text)
    {
        value.browserTitle = text;
        return *this;
    }
    Event& host(const QString& host)
    {
        value.url = QUrl(QStringLiteral("https://") + host);
        return *this;
    }
    operator CapturedActivityEvent() const { return value; }
};

// A counter for injected identifiers, so tests can pin what would be random.
struct CountingIdentifiers {
    int next = 0;
    QUuid operator()() { return StableID::uuid(QStringLiteral("counter"), { QString::number(next++) }); }
};

} // namespace Fixture
