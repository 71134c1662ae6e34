// The user's request that the program stop: Ctrl-C, and on Linux SIGTERM too.
#pragma once

namespace tickwell::sim {

// Before any thread starts, so that the request reaches only WaitForStopRequest.
void PrepareForStopRequest();
// Returns once the request has come.
void WaitForStopRequest();

}  // namespace tickwell::sim
