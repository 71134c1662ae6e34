#include <sys/resource.h>
#include <unistd.h>

#include "platform/thread_priority.h"

namespace tickwell {

void SetCurrentThreadPriority(ThreadPriority priority) {
  // On Linux the nice value is per thread; raising it needs privileges, so failure is expected.
  const int nice = priority == ThreadPriority::kAboveNormal ? -1 : 0;
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice);
}

}  // namespace tickwell
