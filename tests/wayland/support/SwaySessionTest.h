#pragma once

// A test in a private session with a session bus and a headless sway; skipped when sway is
// not installed.

#include "wayland/support/HeadlessCompositors.h"
#include "wayland/support/TestProcesses.h"
#include "wayland/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>

class SwaySessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<TestSession>(processes);
        ASSERT_FALSE(session->root().isEmpty());
        if (TestSession::findProgram(QStringLiteral("sway")).isEmpty())
            GTEST_SKIP() << "sway is not installed";
        ASSERT_TRUE(session->startSessionBus()) << session->lastError().toStdString();
        sway = startSway(processes, *session);
        ASSERT_TRUE(sway.ok()) << sway.error.toStdString();
    }

    TestProcesses processes;
    std::unique_ptr<TestSession> session;
    HeadlessSway sway;
};
