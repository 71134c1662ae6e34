#pragma once

#include "cli/console.h"
#include "cli/node_work.h"
#include "cli/options.h"
#include "cli/run_output.h"
#include "cli/run_stop.h"

namespace tickwell::cli {

// read --every: a round every options.every, the links kept open between rounds, until
// options.count rounds or a stop; then the rounds and the failed reads on standard error
// (unless quiet), and for each gateway the rounds in which a read of it failed. Returns the exit
// status: 1 when any read failed.
int RepeatRounds(const Options& options, const RunWork& work, const RunOutput& output,
                 Console& console, RunStop& stop);

}  // namespace tickwell::cli
