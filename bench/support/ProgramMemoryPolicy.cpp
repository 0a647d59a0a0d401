#include "platform/linux/ProcessMemory.h"

// Every bench runs under the window application's allocator policy, so that its figures are
// the program's and not those of the allocator's defaults.
namespace {
const bool applied = (ProcessMemory::keepDraftMemoryForReuse(), true);
}
