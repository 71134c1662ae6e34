/*
 * Builds the version string by appending each number as unpadded decimal.
 */
#include "ui/version_text.h"

namespace tickwell {

std::string FormatVersionText(const VersionNumbers& version) {
  std::string text = "Version " + std::to_string(version.major) + "." +
                     std::to_string(version.minor) + std::to_string(version.build);
  if (version.revision != 0) {
    text += std::to_string(version.revision);
  }
  return text;
}

}  // namespace tickwell
