// The desktop program's copy engine: the client window's two copy commands run by the
// toolkit-free engine on the session's volume.
#pragma once

#include <cstdint>

#include "ui/copy_engine.h"

namespace tessaport {

class SessionCopyEngine : public CopyEngine {
 public:
  void CopyToMacintosh(CopyJob& job) override;
  void CopyToPc(CopyJob& job) override;

 private:
  // Numbers duplicate PC names for as long as the program runs.
  uint32_t duplicateCounter_ = 0;
};

}  // namespace tessaport
