#pragma once

namespace tickwell {

enum class ThreadPriority { kNormal, kAboveNormal };

// A hint: where the system refuses it, the thread keeps the priority it has.
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace tickwell
