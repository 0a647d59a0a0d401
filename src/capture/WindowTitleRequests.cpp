#include "capture/WindowTitleRequests.h"

namespace WindowTitleRequests {

namespace {
std::function<void()>& handler()
{
    static std::function<void()> value;
    return value;
}
} // namespace

void setHandler(std::function<void()> value)
{
    handler() = std::move(value);
}

void askAgain()
{
    if (handler())
        handler()();
}

} // namespace WindowTitleRequests
