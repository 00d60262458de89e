// Ctrl-C (SIGINT) and SIGTERM cancel a command the way the progress dialog's Cancel does:
// the item in transit is taken back, what was committed stays, and the command ends with
// exit status 130. A second signal of the same kind ends the program at once.
#pragma once

#include <csignal>

namespace tessaport {

inline constexpr int kExitInterrupted = 130;

// Installs the handlers while it lives and restores the earlier ones after. The handler
// only sets a flag: it must be a static object, the one state a signal handler can reach,
// and every InterruptSignals reads it. One lives at a time.
class InterruptSignals {
 public:
  InterruptSignals();
  ~InterruptSignals();
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

  // True once SIGINT or SIGTERM arrived since these handlers were installed.
  [[nodiscard]] bool Received() const;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldTerminate_ {};
};

}  // namespace tessaport
