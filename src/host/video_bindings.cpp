#include <chrono>
#include <thread>

#include "host/host_session.h"

namespace host {

// The window, keyboard, mouse and script bindings join here.
void AttachVideoAndInput(pc::Machine& machine, const HostOptions& options) {
  (void)machine;
  (void)options;
}

void RunMainThreadLoop(pc::Machine& machine, const HostOptions& options, const std::atomic<bool>& program_done) {
  (void)machine;
  (void)options;
  while (!program_done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace host
