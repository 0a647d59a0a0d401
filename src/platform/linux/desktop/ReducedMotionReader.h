#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>

// Holds the desktop's reduced-motion answer and follows the Settings portal's changes.
class ReducedMotionReader : public QObject {
    Q_OBJECT
public:
    ReducedMotionReader();
    bool reduced() const { return m_reduced; }

Q_SIGNALS:
    void reducedChanged(bool reduced);

public Q_SLOTS:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value);

private:
    bool m_reduced = false;
};
