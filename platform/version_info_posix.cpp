#include "platform/version_info.h"

namespace tickwell {

// An ELF program carries no version block; the build stamps the project's version in.
VersionNumbers ReadProgramVersion() {
  return {TICKWELL_VERSION_MAJOR, TICKWELL_VERSION_MINOR, TICKWELL_VERSION_BUILD,
          TICKWELL_VERSION_REVISION};
}

}  // namespace tickwell
