#pragma once

namespace tickwell {

// Makes sockets usable by the process; false when the system refuses.
bool StartSocketLibrary();

}  // namespace tickwell
