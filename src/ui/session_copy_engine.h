// The desktop program's copy engine: the client window's two copy commands run by the
// toolkit-free engine on the session's volume.
#pragma once

#include <cstdint>

#include "transfer/copy_request.h"
#include "ui/copy_engine.h"

namespace tessaport {

// The translation and options the preferences set for a copy.
CopyTranslation CopyTranslationOf(const Preferences& preferences);
CopyOptions CopyOptionsOf(const Preferences& preferences);

class SessionCopyEngine : public CopyEngine {
 public:
  void CopyToMacintosh(CopyJob& job) override;
  void CopyToPc(CopyJob& job) override;

 private:
  // Numbers duplicate PC names for as long as the program runs.
  uint32_t duplicateCounter_ = 0;
};

}  // namespace tessaport
