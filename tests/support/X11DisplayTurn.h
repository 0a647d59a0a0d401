#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Key grabs and the root window are shared by every client of a display: tests that run in
// parallel on one display take turns (the same lock the capture tests' desktop takes).
class X11DisplayTurn {
public:
    X11DisplayTurn()
    {
        const QByteArray path = QByteArray("/tmp/pallamo-x11-test-") + qgetenv("DISPLAY").replace('/', '_') + ".lock";
        m_lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock >= 0)
            ::flock(m_lock, LOCK_EX);
    }
    ~X11DisplayTurn()
    {
        if (m_lock >= 0)
            ::close(m_lock);
    }
    X11DisplayTurn(const X11DisplayTurn&) = delete;
    X11DisplayTurn& operator=(const X11DisplayTurn&) = delete;

private:
    int m_lock = -1;
};
