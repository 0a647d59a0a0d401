#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// Gives the test process a session bus of its own: a private dbus-daemon whose address
// goes into the environment before Qt first touches the bus. Set up once per process.
class SessionBusEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    static bool available();

private:
    QProcess* m_daemon = nullptr;
};
