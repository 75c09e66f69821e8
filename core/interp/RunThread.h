// Runs a function on a thread of its own with a large stack, so that scripts can recurse
// as deeply as their authors need whatever stack the calling thread was given.
#pragma once

#include <cstddef>
#include <functional>

namespace qx::interp {

// Stack of the run thread: address space reserved for it; pages are only used as the
// script's calls reach them.
constexpr size_t kRunStackBytes = size_t{64} << 20;

// Calls `body` on a new thread with a stack of `stackBytes` and waits for it to end.
// Returns false (and does not call `body`) when no such thread can be made.
bool RunOnOwnStack(size_t stackBytes, const std::function<void()>& body);

}  // namespace qx::interp
