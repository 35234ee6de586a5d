/*
 * Starts programs with posix_spawn and keeps their process ids so that ended ones can be reaped
 * later. SpawnProgram reaps first, then has SpawnSetup build the file actions (standard streams on
 * /dev/null, higher descriptors closed, working directory changed) and the attributes (empty mask,
 * default dispositions). It spawns with the server's environment and records the new pid.
 * ReapPrograms polls each recorded pid without blocking and drops those that have ended.
 * SmallError squeezes every error into the range 1 to 31.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace tovrik::platform {

namespace {

std::vector<int>& Children() {
  static std::vector<int> children;
  return children;
}

// Callers show the number in a reply whose failure range ends at 31; the
// few host errors above it are folded into their nearest meaning.
int SmallError(int err) {
  // Values 1 to 31 pass unchanged; ENAMETOOLONG and ELOOP become ENOENT; every other value, zero
  // and negatives included, becomes EIO.
  if (err > 0 && err < 32) return err;
  if (err == ENAMETOOLONG || err == ELOOP) return ENOENT;
  return EIO;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    // Each init is tracked on its own, so the destructor destroys only what was initialised.
    ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    attr_ok_ = ::posix_spawnattr_init(&attr_) == 0;
  }
  ~SpawnSetup() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
    if (attr_ok_) ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0 or an errno value.
  int Prepare(const std::string& work_dir) {
    if (!ok_ || !attr_ok_) return ENOMEM;
    for (int fd = 0; fd < 3; ++fd) {
      // Descriptors 0, 1 and 2 are opened on /dev/null in the child: input read-only, outputs
      // write-only.
      int rc = ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null",
                                                  fd == 0 ? O_RDONLY : O_WRONLY, 0);
      if (rc != 0) return rc;
    }
    // File actions run in order, so closing from 3 upward comes after the three opens and leaves
    // the fresh standard streams alone.
    if (int rc = ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3); rc != 0) return rc;
    if (int rc = ::posix_spawn_file_actions_addchdir_np(&actions_, work_dir.c_str()); rc != 0)
      return rc;
    // The server ignores SIGPIPE and blocks the signals its loop reads; the
    // program must not inherit either.
    sigset_t none, all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr_, &none);
    ::posix_spawnattr_setsigdefault(&attr_, &all);
    // The mask and default set take effect only through these flags.
    return ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
  bool ok_ = false;
  bool attr_ok_ = false;
};

}  // namespace

SpawnResult SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& work_dir) {
  ReapPrograms();
  SpawnResult result;
  SpawnSetup setup;
  if (int rc = setup.Prepare(work_dir); rc != 0) {
    result.error = SmallError(rc);
    return result;
  }
  std::vector<char*> argv;
  // argv holds pointers into program and args, which stay alive until posix_spawn returns; argv[0]
  // is the program path itself.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc =
      ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  if (rc != 0) {
    result.error = SmallError(rc);
    return result;
  }
  // Only started children are recorded, so ReapPrograms waits on no pid that was not spawned here.
  Children().push_back(pid);
  result.started = true;
  result.pid = pid;
  return result;
}

int ReapPrograms() {
  std::vector<int>& children = Children();
  auto ended = [](int pid) {
    int status = 0;
    pid_t rc = ::waitpid(pid, &status, WNOHANG);
    // ECHILD counts as ended: a pid that waitpid no longer knows as a child would otherwise stay
    // in the list for ever.
    return rc == pid || (rc < 0 && errno == ECHILD);
  };
  // remove_if moves the surviving pids to the front and leaves ended ones from keep onward; that
  // tail's length is the count reaped.
  auto keep = std::remove_if(children.begin(), children.end(), ended);
  int reaped = static_cast<int>(children.end() - keep);
  children.erase(keep, children.end());
  return reaped;
}

}  // namespace tovrik::platform
