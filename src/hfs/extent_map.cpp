// A fork's extent map: the extent record of the catalog file record, then the fork's
// Extents overflow records, and the mapping of file allocation blocks through it.
#include "disk/big_endian.h"
#include "hfs/fork_layout.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

void MapForkBlock(const ExtentMap& map, uint16_t fileBlock, uint16_t& volumeBlock,
                  uint16_t& run) {
  volumeBlock = 0;
  run = 0;
  for (const ExtentNode& node : map) {
    if (fileBlock < node.start || fileBlock >= node.end) continue;
    uint32_t first = node.start;  // file block where the extent begins
    for (const ExtentDescriptor& extent : node.extents) {
      if (fileBlock < first + extent.count) {
        const uint32_t block = extent.start + (fileBlock - first);
        if (block > UINT16_MAX) return;
        volumeBlock = static_cast<uint16_t>(block);
        run = static_cast<uint16_t>(first + extent.count - fileBlock);
        return;
      }
      first += extent.count;
    }
    return;
  }
}

// The catalog record's extents cover the fork from file block 0 (the record's old
// first-block field is not a file block and is not used); overflow records follow from
// the block their key names.
void MountedVolume::BuildForkMap(MacFile& file, const ForkLayout& fork) {
  ExtentMap& map = fork.State(file).map;
  map.clear();
  ExtentNode first;
  const uint32_t end = ReadExtentNode(fork.ImageField(file, fork.extentRecord), 0, first);
  first.end = static_cast<uint16_t>(end > UINT16_MAX ? UINT16_MAX : end);
  map.push_back(first);
  const uint32_t fileId = GetU32(file.record.data() + catalog::kFileId - kRecordImageOffset);
  const ExtentMap overflow = OverflowExtentNodes(fork.forkType, fileId);
  map.insert(map.end(), overflow.begin(), overflow.end());
}

}  // namespace tessaport
