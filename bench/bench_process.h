// What the benchmarks that compare with peer programs (hfsutils, macutils, cp) share:
// running a program with its output thrown away and its own HOME (hfsutils keeps its
// mounted volume there), the CPU time the programs used, and zero-filled image files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace tessaport::bench {

// Runs a program (searched in PATH) with its output thrown away, with HOME set to `home`
// when it is not empty and in the folder `folder` when that is not empty; true when it
// exits with 0.
inline bool RunQuiet(std::vector<std::string> argv, const std::string& home,
                     const std::string& folder = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (home.empty() || std::string(*e).rfind("HOME=", 0) != 0) env.emplace_back(*e);
  }
  if (!home.empty()) env.push_back("HOME=" + home);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// CPU time (user and system) used so far by `who` (RUSAGE_SELF or RUSAGE_CHILDREN), in
// milliseconds.
inline double CpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
}

// CPU time that the programs run and waited for so far have used: the difference around a
// run is the run's CPU cost as a whole process.
inline double ChildrenCpuMs() { return CpuMs(RUSAGE_CHILDREN); }
// CPU time this process has used so far.
inline double OwnCpuMs() { return CpuMs(RUSAGE_SELF); }

inline bool ZeroFile(const std::string& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.seekp(static_cast<std::streamoff>(size - 1));
  out.put('\0');
  return static_cast<bool>(out);
}

}  // namespace tessaport::bench
