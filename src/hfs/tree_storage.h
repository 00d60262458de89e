// What a B-tree needs of the file that holds it: where each 512-byte node lies on the
// volume, how many nodes the file holds, and more room when every node is taken. The
// extents room implements it for the Catalog and Extents overflow files.
#pragma once

#include <cstdint>

#include "hfs/engine_results.h"

namespace tessaport {

class TreeStorage {
 public:
  virtual ~TreeStorage() = default;

  // The volume block of node `node`, or kNoBlock when the file does not reach it.
  virtual uint32_t NodeBlock(uint32_t node) = 0;
  // The nodes the file holds.
  virtual uint32_t FileNodes() = 0;
  // Grows the file to at least `nodes` nodes (by at least its clump), new space zeroed.
  // Changes are journaled in the node cache; the caller takes them back on failure.
  virtual TreeResult Grow(uint32_t nodes) = 0;
};

}  // namespace tessaport
