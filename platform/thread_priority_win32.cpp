/*
 * Maps the requested level to a Win32 priority and applies it to the calling thread, through a
 * pseudo-handle that needs no closing.
 */
#include <windows.h>

#include "platform/thread_priority.h"

namespace tickwell {

void SetCurrentThreadPriority(ThreadPriority priority) {
  const int wanted = priority == ThreadPriority::kAboveNormal ? THREAD_PRIORITY_ABOVE_NORMAL
                                                              : THREAD_PRIORITY_NORMAL;
  (void)::SetThreadPriority(::GetCurrentThread(), wanted);
}

}  // namespace tickwell
