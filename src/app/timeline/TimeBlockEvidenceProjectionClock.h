#pragma once

#include <QObject>

// The evidence revision: raising it tells views to project block evidence again.
// Main thread only.
class TimeBlockEvidenceProjectionClock : public QObject {
    Q_OBJECT
public:
    explicit TimeBlockEvidenceProjectionClock(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    quint64 revision() const { return m_revision; }
    // Adds one, wrapping.
    void advance()
    {
        ++m_revision;
        Q_EMIT revisionChanged();
    }

Q_SIGNALS:
    void revisionChanged();

private:
    quint64 m_revision = 0;
};
