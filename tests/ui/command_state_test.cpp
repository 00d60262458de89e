#include <gtest/gtest.h>

#include "ui/command_state.h"

namespace tessaport {
namespace {

// Flags: 1 copy to Mac, 2 copy to PC, 4 delete, 8 properties, 16 new folder, 32 format,
// 64 resource inspector, 128 scan.
TEST(CommandStateTest, EveryCaseOfTheRule) {
  struct Case {
    size_t pcSelected, macSelected, macDepth, pcDepth;
    uint32_t bits;
  };
  const Case cases[] = {
      // Nothing selected.
      {0, 0, 0, 0, 160},  // Volume list and PC roots
      {0, 0, 0, 1, 176},  // Volume list beside a PC folder: new folder, format, scan
      {0, 0, 1, 0, 16},
      {0, 0, 3, 2, 16},
      // PC rows selected.
      {1, 0, 0, 0, 160},  // a root selected: nothing but format and scan
      {1, 0, 2, 0, 0},
      {1, 0, 0, 1, 188},  // delete, properties, new folder, format, scan
      {1, 0, 1, 1, 29},   // ... and copy to the Macintosh in place of format and scan
      {2, 0, 1, 1, 21},   // two rows: no properties
      {2, 0, 0, 3, 180},
      // Macintosh rows selected.
      {0, 1, 0, 0, 160},  // a Volume list entry
      {0, 1, 0, 1, 160},
      {0, 1, 1, 0, 92},   // delete, properties, new folder, inspector
      {0, 1, 1, 1, 94},   // ... and copy to the PC
      {0, 2, 1, 1, 22},   // two rows: no properties, no inspector
      {0, 2, 4, 0, 20},
      // Both (the exclusive selection prevents it): the PC side decides.
      {1, 1, 1, 1, 29},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeCommandState(c.pcSelected, c.macSelected, c.macDepth, c.pcDepth).Bits(), c.bits)
        << "P=" << c.pcSelected << " M=" << c.macSelected << " mac depth " << c.macDepth
        << " pc depth " << c.pcDepth;
  }
}

TEST(CommandStateTest, StartsWithFormatAndScan) {
  const CommandState state;
  EXPECT_EQ(state.Bits(), 0xA0u);
  EXPECT_TRUE(state.Has(CommandFlag::kFormat));
  EXPECT_TRUE(state.Has(CommandFlag::kScan));
  EXPECT_FALSE(state.Has(CommandFlag::kDelete));
}

}  // namespace
}  // namespace tessaport
