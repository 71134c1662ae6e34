#include <netdb.h>

#include <system_error>

#include "platform/system_error_text.h"

namespace tickwell {

std::string SystemErrorText(int cause) {
  // The resolver's codes are negative, an errno never is.
  return cause < 0 ? ::gai_strerror(cause) : std::system_category().message(cause);
}

}  // namespace tickwell
