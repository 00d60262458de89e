#include "cli/interrupt_signals.h"

#include <atomic>

namespace tessaport {

namespace {

// Lock-free, so that setting it from the handler is async-signal-safe.
std::atomic<bool> signalReceived{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { signalReceived.store(true, std::memory_order_relaxed); }

void Install(int signal, struct sigaction& old) {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read or write returns early and the loop around it polls.
  // SA_RESETHAND: the second signal takes its default action and ends the program.
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, &old);
}

}  // namespace

InterruptSignals::InterruptSignals() {
  signalReceived.store(false);
  Install(SIGINT, oldInterrupt_);
  Install(SIGTERM, oldTerminate_);
}

InterruptSignals::~InterruptSignals() {
  sigaction(SIGINT, &oldInterrupt_, nullptr);
  sigaction(SIGTERM, &oldTerminate_, nullptr);
}

bool InterruptSignals::Received() const { return signalReceived.load(std::memory_order_relaxed); }

}  // namespace tessaport
