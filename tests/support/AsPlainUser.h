#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A test about file permissions means nothing as root, whose writes ignore them. Run as root,
// it runs again in a new process of the same test program as `nobody`, with only this test
// selected; as any other user it runs as it is.
//
//   if (AsPlainUser::rerunsAsNobody()) return;  // the run as nobody has passed or failed
namespace AsPlainUser {

inline int rerunAsNobody()
{
    constexpr uid_t nobody = 65534;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // A home of nobody's own, where the platform's folders are made.
    char home[] = "/tmp/pallamo-plain-user-XXXXXX";
    if (!::mkdtemp(home) || ::chown(home, nobody, nobody) != 0)
        return -1;
    // Root's display, session bus and runtime folder are not nobody's to use.
    std::vector<std::string> variables { std::string("HOME=") + home, "QT_QPA_PLATFORM=offscreen" };
    for (char** each = environ; *each; ++each) {
        const std::string entry = *each;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "HOME" && name != "QT_QPA_PLATFORM" && name != "DISPLAY" && name != "WAYLAND_DISPLAY"
            && name != "DBUS_SESSION_BUS_ADDRESS" && name != "XAUTHORITY" && name.rfind("XDG_", 0) != 0)
            variables.push_back(entry);
    }
    std::vector<char*> environment;
    for (std::string& each : variables)
        environment.push_back(each.data());
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::vector<char*> arguments { program.data(), const_cast<char*>(filter.c_str()), nullptr };
    // Only calls that are safe after a fork of a process with threads, up to the exec.
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(120);
        ::execve(arguments[0], arguments.data(), environment.data());
        ::_exit(122);
    }
    int status = 0;
    const bool ended = ::waitpid(child, &status, 0) == child;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ended || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status);
}

// True when this process is root and the test ran (and was judged) as nobody instead.
inline bool rerunsAsNobody()
{
    if (::geteuid() != 0)
        return false;
    EXPECT_EQ(rerunAsNobody(), 0) << "the run as nobody failed (its output is above)";
    return true;
}

} // namespace AsPlainUser
