#pragma once

#include <stdexcept>

// Raised by cancellable work when the task that runs it has been asked to stop; callers
// receive no partial result.
class TaskCancelledError : public std::runtime_error {
public:
    TaskCancelledError()
        : std::runtime_error("The task was cancelled.")
    {
    }
};
