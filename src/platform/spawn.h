// Starting a program without waiting for it (SITE EXEC). The program runs
// directly, never through a shell: its arguments arrive exactly as given, so
// no character in them is interpreted. The working directory is set for the
// child alone; the server's own working directory never changes. The child
// starts with its standard streams on /dev/null, every other descriptor of
// the server closed, default signal dispositions and an empty signal mask.
//
// Finished programs are reaped on the next start (and by ReapPrograms), so
// they never pile up as zombies while the server does not wait for them.
//
// Thread rules: main thread; the list of started children is not shared.
#pragma once

#include <string>
#include <vector>

namespace tovrik::platform {

struct SpawnResult {
  bool started = false;
  int pid = 0;    // the child's process id when started
  int error = 0;  // an errno value below 32 when not started
};

// Starts the host program `program` with `args` (argv[1...]; argv[0] is
// `program`) in the host directory `work_dir`.
SpawnResult SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& work_dir);

// Reaps every started child that has ended; returns how many.
int ReapPrograms();

}  // namespace tovrik::platform
