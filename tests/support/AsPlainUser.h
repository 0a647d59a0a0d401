#pragma once

#include <gtest/gtest.h>

#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// A test about file permissions means nothing as root, whose writes ignore them. Run as root,
// it runs again in a new process of the same test program as `nobody`, with only this test
// selected; as any other user it runs as it is.
//
//   if (AsPlainUser::rerunsAsNobody()) return;  // the run as nobody has passed or failed
namespace AsPlainUser {

inline int rerunAsNobody()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(120);
        // A home of nobody's own: the platform's folders are made under it.
        char home[] = "/tmp/pallamo-plain-user-XXXXXX";
        if (!::mkdtemp(home))
            ::_exit(121);
        ::setenv("HOME", home, 1);
        // Root's display and session bus are not nobody's to use.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY" })
            ::unsetenv(name);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(122);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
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
