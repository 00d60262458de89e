// The volume check's order: the MDB, the Extents overflow B-tree (its nodes lie in the MDB's
// extents alone), the bad-block file's extents (overflow records only), the catalog file's
// extents (the MDB's and its overflow records), the Catalog B-tree with every file's forks,
// the checks across the catalog, then the bitmap against everything that holds blocks, and
// the alternate MDB.
#include "hfs/volume_check.h"

#include <fmt/format.h>

#include <algorithm>

#include "disk/big_endian.h"
#include "disk/volume_device.h"
#include "hfs/catalog_layout.h"
#include "hfs/mac_roman.h"
#include "hfs/mdb_layout.h"
#include "hfs/volume_check_btree.h"
#include "hfs/volume_check_catalog.h"
#include "hfs/volume_check_context.h"
#include "hfs/volume_check_space.h"

namespace tessaport {

using namespace volume_check;

namespace {

// One bit per allocation block, so with 512-byte blocks one bitmap block covers 4,096 allocation
// blocks.
constexpr uint32_t kBitsPerBlock = kBlockSize * 8;
// Blocks before the bitmap: the two boot blocks and the MDB.
constexpr uint32_t kFirstBitmapBlock = mdb::kBlock + 1;
// Attribute bits that volumes carry on disk: locked by hardware, cleanly unmounted, bad
// blocks spared, in use, catalog IDs reused, locked by software.
constexpr uint16_t kAttrIdsReused = 0x1000;
// Any attribute bit outside this mask is reported by CheckAttributes.
constexpr uint16_t kKnownAttributes = mdb::kAttrHardwareLock | mdb::kAttrUnmounted |
                                      mdb::kAttrSparedBlocks | mdb::kAttrInUse | kAttrIdsReused |
                                      mdb::kAttrSoftwareLock;

// The volume's size where it is known: the caller's, or the device's for a volume at the
// device's start. `deviceRoom` is what the device holds from the volume's start on.
struct VolumeSize {
  uint64_t known = 0;
  uint64_t deviceRoom = 0;
};

// Example: 2,000 sectors of 2,048 bytes give 8,000 blocks. A partition starting at block 1,000
// leaves a deviceRoom of 7,000, and its known size is 0 unless the caller gives one. A partition
// start at or past the device's end gives a deviceRoom of 0.
VolumeSize SizeOf(VolumeDevice& device, const VerifyOptions& options) {
  const uint64_t deviceBlocks = uint64_t{device.TotalSectors()} * device.BytesPerSector() / kBlockSize;
  VolumeSize size;
  size.deviceRoom = deviceBlocks > device.PartitionStart() ? deviceBlocks - device.PartitionStart() : 0;
  size.known = options.volumeBlocks != 0 ? options.volumeBlocks
                                         : (device.PartitionStart() == 0 ? deviceBlocks : 0);
  return size;
}

void CheckAttributes(CheckContext& context, uint16_t attributes) {
  if ((attributes & ~kKnownAttributes) != 0) {
    // The second number shows only the stray bits.
    context.Report(VerifyProblem::kVolumeAttributes,
                   fmt::format("MDB: volume attributes {:#06x} hold bits that no volume carries "
                               "on disk ({:#06x})",
                               attributes, attributes & ~kKnownAttributes));
  }
  // The unmounted bit cleared or the in-use bit set both count; the finding is mild and carries
  // the raw attributes.
  if ((attributes & mdb::kAttrUnmounted) == 0 || (attributes & mdb::kAttrInUse) != 0) {
    context.Report(VerifyProblem::kNotCleanlyUnmounted,
                   fmt::format("MDB: the volume was not cleanly unmounted (attributes {:#06x})",
                               attributes),
                   {.recorded = attributes});
  }
}

// Reads and checks the MDB; false when its layout leaves nothing else to check.
bool CheckMdb(CheckContext& context, const VolumeSize& size) {
  // Without the MDB nothing else can be located, so the check ends here.
  if (!context.ReadBlocks(mdb::kBlock, 1, context.mdb.data())) {
    context.Report(VerifyProblem::kMdbUnreadable, "MDB: cannot read block 2");
    return false;
  }
  const uint8_t* m = context.mdb.data();
  if (GetU16(m + mdb::kSigWord) != mdb::kSignature) {
    context.Report(VerifyProblem::kMdbSignature,
                   fmt::format("MDB: block 2 holds no HFS Master Directory Block (signature {:#06x})",
                               GetU16(m + mdb::kSigWord)));
    return false;
  }
  const size_t nameLength = m[mdb::kVN];
  // Clipped to the longest name, so a bad length byte cannot carry the display past the name
  // field; the length is still reported below.
  context.Result().volumeName = DisplayName(
      {reinterpret_cast<const char*>(m + mdb::kVN + 1), std::min(nameLength, mdb::kMaxNameLength)});
  if (nameLength == 0 || nameLength > mdb::kMaxNameLength) {
    context.Report(VerifyProblem::kVolumeName,
                   fmt::format("MDB: a volume name of {} characters, not 1 to 27", nameLength));
  }
  CheckAttributes(context, GetU16(m + mdb::kAtrb));

  const uint32_t blockSize = GetU32(m + mdb::kAlBlkSiz);
  const uint32_t bitmapStart = GetU16(m + mdb::kVBMSt);
  const uint32_t allocStart = GetU16(m + mdb::kAlBlSt);
  const uint32_t allocBlocks = GetU16(m + mdb::kNmAlBlks);
  // These values drive every later division and block address, so the check stops rather than go
  // on with them.
  if (blockSize == 0 || blockSize % kBlockSize != 0 || allocBlocks == 0) {
    context.Report(VerifyProblem::kMdbLayout,
                   fmt::format("MDB: {} allocation blocks of {} bytes (a multiple of 512)",
                               allocBlocks, blockSize));
    return false;
  }
  // Reported but not fatal: the layout can still be followed.
  if (bitmapStart < kFirstBitmapBlock) {
    context.Report(VerifyProblem::kMdbLayout,
                   fmt::format("MDB: the bitmap starts at block {}, on the boot blocks or the MDB",
                               bitmapStart));
  }
  // Rounded up: 10,000 allocation blocks need (10,000+4,095)/4,096=3 bitmap blocks.
  const uint32_t bitmapBlocks = (allocBlocks + kBitsPerBlock - 1) / kBitsPerBlock;
  // An allocation area that overlaps the bitmap leaves no block's owner certain, so the check
  // stops.
  if (allocStart < bitmapStart + bitmapBlocks) {
    context.Report(VerifyProblem::kMdbLayout,
                   fmt::format("MDB: allocation block 0 at block {} leaves no room for the {} "
                               "bitmap blocks from block {}",
                               allocStart, bitmapBlocks, bitmapStart));
    return false;
  }
  // Every later step finds allocation blocks through this layout.
  context.layout = {blockSize, blockSize / kBlockSize, allocStart, allocBlocks};

  const uint64_t end = context.layout.VolumeBlockOf(allocBlocks);
  // With a known size, the allocation blocks must end before the alternate MDB near the volume's
  // end. Without one, only the device's end bounds them.
  if (size.known != 0 && end + mdb::kAlternateFromEnd > size.known) {
    context.Report(VerifyProblem::kVolumeEnd,
                   fmt::format("MDB: the allocation blocks end at block {}, past the alternate MDB "
                               "of a volume of {} blocks",
                               end, size.known));
  } else if (size.known == 0 && size.deviceRoom != 0 && end > size.deviceRoom) {
    context.Report(VerifyProblem::kVolumeEnd,
                   fmt::format("MDB: the allocation blocks end at block {}, past the device's end "
                               "({} blocks from the volume's start)",
                               end, size.deviceRoom));
  }
  // True even when problems were reported, as long as the layout can be followed.
  return true;
}

// The alternate MDB, in the second-to-last block, describes the same layout.
void CheckAlternateMdb(CheckContext& context, uint64_t volumeBlocks) {
  // A volume this small leaves no block for an alternate MDB past the primary one.
  if (volumeBlocks <= mdb::kBlock + mdb::kAlternateFromEnd) return;
  const uint64_t block = volumeBlocks - mdb::kAlternateFromEnd;
  std::array<uint8_t, kBlockSize> alternate{};
  if (!context.ReadBlocks(block, 1, alternate.data())) {
    context.Report(VerifyProblem::kAlternateMdb,
                   fmt::format("MDB: cannot read the alternate MDB in block {}", block));
    return;
  }
  if (GetU16(alternate.data() + mdb::kSigWord) != mdb::kSignature) {
    context.Report(VerifyProblem::kAlternateMdb,
                   fmt::format("MDB: block {} holds no alternate MDB", block));
    return;
  }
  const uint8_t* m = context.mdb.data();
  const uint8_t* a = alternate.data();
  // Only these four layout fields are compared; counts, dates and the name may differ without a
  // finding.
  const bool sameLayout = GetU32(a + mdb::kAlBlkSiz) == GetU32(m + mdb::kAlBlkSiz) &&
                          GetU16(a + mdb::kNmAlBlks) == GetU16(m + mdb::kNmAlBlks) &&
                          GetU16(a + mdb::kVBMSt) == GetU16(m + mdb::kVBMSt) &&
                          GetU16(a + mdb::kAlBlSt) == GetU16(m + mdb::kAlBlSt);
  if (!sameLayout) {
    context.Report(VerifyProblem::kAlternateMdb,
                   fmt::format("MDB: the alternate MDB in block {} describes another layout", block));
  }
}

// A tree file's extents (for the catalog, with its overflow records) and its node count;
// its size must be what the extents hold.
TreeFile TreeFileOf(CheckContext& context, SpaceCheck& space, OverflowRecords& overflow,
                    bool catalog) {
  const uint8_t* m = context.mdb.data();
  TreeFile file;
  file.catalog = catalog;
  // For the Extents overflow file, overflow is still empty at this call, so only the MDB's three
  // extents are claimed.
  file.extents = space.ClaimFile({catalog ? kCatalogFileId : kExtentsFileId, extents::kDataFork},
                                 m + (catalog ? mdb::kCTExtRec : mdb::kXTExtRec), overflow);
  uint64_t held = 0;
  // Widened to 64 bits so a large extent count times the block size cannot overflow.
  for (const Extent& extent : file.extents) held += uint64_t{extent.count} * context.layout.allocBlockSize;
  const uint32_t size = GetU32(m + (catalog ? mdb::kCTFlSize : mdb::kXTFlSize));
  if (size != held) {
    context.Report(VerifyProblem::kTreeFileSize,
                   fmt::format("MDB: the {} file's size is {} bytes, its extents hold {}",
                               file.Name(), size, held));
  }
  // The smaller of the stored size and the extent total bounds the walk, so no node past either is
  // read.
  file.nodeCount = static_cast<uint32_t>(std::min<uint64_t>(size, held) / kBlockSize);
  return file;
}

}  // namespace

// Only these three problems are mild.
bool IsMildProblem(VerifyProblem problem) {
  return problem == VerifyProblem::kUnusedNodeInMap || problem == VerifyProblem::kOrphanBlock ||
         problem == VerifyProblem::kNotCleanlyUnmounted;
}

bool VerifyResult::CleanButMild() const {
  // An empty findings list counts as mild too.
  return std::all_of(findings.begin(), findings.end(),
                     [](const VerifyFinding& f) { return IsMildProblem(f.problem); });
}

bool VerifyResult::Has(VerifyProblem problem) const {
  return std::any_of(findings.begin(), findings.end(),
                     [problem](const VerifyFinding& f) { return f.problem == problem; });
}

VerifyResult VerifyVolume(VolumeDevice& device, const VerifyOptions& options) {
  VerifyResult result;
  CheckContext context(device, result);
  const VolumeSize size = SizeOf(device, options);
  // Without a usable MDB, the result holds only the MDB findings, with zero counts and no layout.
  if (!CheckMdb(context, size)) return result;

  SpaceCheck space(context);
  OverflowRecords overflow;
  // Claimed before the tree walk fills overflow, so its nodes come from the MDB's extents alone.
  const TreeFile extentsFile = TreeFileOf(context, space, overflow, false);
  const TreeCheckOutcome extentsTree =
      CheckTree(context, extentsFile, [&](const LeafRecord& record) {
        // Only 12-byte records enter the overflow set; any other size is reported and left out.
        if (record.dataLength != kExtentRecordSize) {
          context.Report(VerifyProblem::kBadRecord,
                         fmt::format("extents tree: node {} record {}: {} bytes of extents, not 12",
                                     record.node, record.index, record.dataLength));
          return;
        }
        overflow.Add(record.key, record.data);
      });

  // The bad-block file has no catalog record: its extents are its overflow records alone.
  const uint8_t noExtents[kExtentRecordSize] = {};
  // Claimed after the Extents tree walk, so its overflow records are already gathered.
  space.ClaimFile({kBadBlockFileId, extents::kDataFork}, noExtents, overflow);

  // Claimed after the overflow records are in, so the Catalog file's later extents are found.
  const TreeFile catalogFile = TreeFileOf(context, space, overflow, true);
  CatalogCheck catalog(context, space, overflow);
  const TreeCheckOutcome catalogTree =
      CheckTree(context, catalogFile, [&](const LeafRecord& record) { catalog.Add(record); });

  const bool complete = extentsTree.complete && catalogTree.complete;
  catalog.Finish(complete);
  // After a partial walk, some forks that would take overflow records were never reached, so
  // untaken records are reported only after a complete one.
  if (complete) overflow.ReportUntaken(context);
  space.CompareWithBitmap(complete);
  // Without a known size the alternate MDB's block cannot be located.
  if (size.known != 0) CheckAlternateMdb(context, size.known);

  result.counts.files = catalog.Files();
  result.counts.folders = catalog.Folders();
  result.counts.treeNodes = extentsTree.nodesInUse + catalogTree.nodesInUse;
  result.counts.allocationBlocks = context.layout.allocBlocks;
  result.counts.usedBlocks = space.UsedBlocks();
  return result;
}

namespace volume_check {

// Three descriptors, each a big-endian 16-bit start block followed by a 16-bit count.
std::array<Extent, 3> ExtentRecordAt(const uint8_t* record) {
  std::array<Extent, 3> extents;
  for (size_t i = 0; i < extents.size(); ++i) {
    const uint8_t* descriptor = record + i * kExtentDescriptorSize;
    extents[i] = {GetU16(descriptor), GetU16(descriptor + 2)};
  }
  return extents;
}

std::string DisplayName(std::string_view macName) {
  std::string shown;
  for (const char c : macName) {
    const auto byte = static_cast<uint8_t>(c);
    // Control bytes and 0x7F show as \xNN (0x0D becomes \x0D); every other byte goes through Mac
    // Roman to UTF-8 one at a time.
    shown += byte < 0x20 || byte == 0x7F ? fmt::format("\\x{:02X}", byte)
                                         : MacRomanToUtf8(std::string_view(&c, 1));
  }
  return shown;
}

std::string Quoted(std::string_view macName) { return "\"" + DisplayName(macName) + "\""; }

std::string ForkName(uint8_t forkType) {
  if (forkType == extents::kDataFork) return "data";
  if (forkType == extents::kResourceFork) return "resource";
  // An unknown type 2 shows as "type 0x02".
  return fmt::format("type {:#04x}", forkType);
}

bool CheckContext::ReadBlocks(uint64_t block, uint16_t count, uint8_t* out) {
  // Blocks past the 32-bit range are treated as unreadable instead of being truncated when
  // narrowed for the device.
  if (block + count > UINT32_MAX) return false;
  return device_.ReadBlocks(static_cast<uint32_t>(block), count, out) == kStatusOk;
}

void CheckContext::Report(VerifyProblem problem, std::string text, FindingFacts facts) {
  // Past the limit findings are only counted, so a volume full of garbage cannot grow the list
  // without bound.
  if (result_.findings.size() >= kMaxListedFindings) {
    ++result_.unlisted;
    return;
  }
  result_.findings.push_back({problem, std::move(text), std::move(facts)});
}

}  // namespace volume_check

}  // namespace tessaport
