// The repair's order inside its transaction: the B-tree headers and node maps first (so
// that inserting a thread takes nodes by a true free count), then the Allocation bitmap (so
// that a tree file that grows takes only free blocks), then the catalog's records, and the
// MDB last, its free block count taken from the repaired bitmap.
#include "hfs/volume_repair.h"

#include <fmt/format.h>

#include <algorithm>

#include "disk/big_endian.h"
#include "hfs/btree_keys.h"
#include "hfs/catalog_entry.h"
#include "hfs/mounted_volume.h"
#include "hfs/volume_check_space.h"

namespace tessaport {

namespace {

using volume_check::Quoted;

// Run("node", "nodes", 7, 3) gives "nodes 7-9"; a count of one gives just the number.
std::string Run(const char* one, const char* many, uint32_t first, uint32_t count) {
  return count == 1 ? fmt::format("{} {}", one, first)
                    : fmt::format("{} {}-{}", many, first, first + count - 1);
}

// Any index other than the catalog tree is named "extents".
const char* TreeName(int tree) { return tree == btree::kCatalogTree ? "catalog" : "extents"; }

std::string ItemName(const FindingFacts& facts) {
  return fmt::format("{} {} {}", facts.folder ? "folder" : "file", facts.id, Quoted(facts.name));
}

// The repairs of one kind, in the order the check found them.
std::vector<const VerifyFinding*> Of(const RepairPlan& plan, VerifyProblem problem) {
  // Pointers into plan.repairs, valid only while the plan lives unchanged.
  std::vector<const VerifyFinding*> found;
  for (const VerifyFinding& finding : plan.repairs) {
    if (finding.problem == problem) found.push_back(&finding);
  }
  return found;
}

// Node maps and header counts. Freeing a node moves the free count with it; the count is
// then taken from the map, which is right once the map is.
bool RepairTrees(MountedVolume& volume, const RepairPlan& plan, std::vector<std::string>& lines) {
  // Per tree index: whether the header's free node count is rederived from its node map once all
  // frees are done.
  bool recount[2] = {false, false};
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kUnusedNodeInMap)) {
    BTree* tree = volume.Tree(f->facts.tree);
    if (tree == nullptr) return false;
    // Frees nodes first through first + count - 1, one at a time.
    for (uint32_t node = f->facts.first; node < f->facts.first + f->facts.count; ++node) {
      tree->FreeNode(node);
    }
    // Freeing changes the map, so this tree is recounted below even without a kFreeNodeCount
    // finding.
    recount[f->facts.tree] = true;
    lines.push_back(fmt::format(
        "marked {} tree {} free in the node map (nothing used {})", TreeName(f->facts.tree),
        Run("node", "nodes", f->facts.first, f->facts.count), f->facts.count == 1 ? "it" : "them"));
  }
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kRecordCount)) {
    BTree* tree = volume.Tree(f->facts.tree);
    if (tree == nullptr) return false;
    // The leaf record count is set straight to the count the check found.
    tree->SetLeafRecords(f->facts.found);
    lines.push_back(fmt::format("set the {} tree's leaf record count from {} to {}",
                                TreeName(f->facts.tree), f->facts.recorded, f->facts.found));
  }
  const std::vector<const VerifyFinding*> freeCounts = Of(plan, VerifyProblem::kFreeNodeCount);
  // Here only checked and flagged: the count written is what RecountFreeNodes gives after the
  // frees, not facts.found, and the line reports that value.
  for (const VerifyFinding* f : freeCounts) {
    if (volume.Tree(f->facts.tree) == nullptr) return false;
    recount[f->facts.tree] = true;
  }
  // Both trees in a fixed order; each kFreeNodeCount finding of a tree gets one line after its
  // recount.
  for (const int index : {btree::kCatalogTree, btree::kExtentsTree}) {
    if (!recount[index]) continue;
    BTree* tree = volume.Tree(index);
    if (tree == nullptr) return false;
    const uint32_t free = tree->RecountFreeNodes();
    for (const VerifyFinding* f : freeCounts) {
      if (f->facts.tree != index) continue;
      lines.push_back(fmt::format("set the {} tree's free node count from {} to {}",
                                  TreeName(index), f->facts.recorded, free));
    }
  }
  return true;
}

bool RepairBitmap(MountedVolume& volume, const RepairPlan& plan, std::vector<std::string>& lines) {
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kBlockFreeInBitmap)) {
    // The run is narrowed to 16 bits for the bitmap calls. A result other than kTrue ends the
    // repair with false, and RepairVolume then leaves without committing.
    const auto first = static_cast<uint16_t>(f->facts.first);
    const auto count = static_cast<uint16_t>(f->facts.count);
    if (volume.MarkBlocksUsed(first, count) != Flag::kTrue) return false;
    lines.push_back(fmt::format("marked {} in use in the bitmap ({} holds {})",
                                Run("allocation block", "allocation blocks", first, count),
                                volume_check::DescribeOwner({f->facts.id, f->facts.forkType}),
                                count == 1 ? "it" : "them"));
  }
  // Runs in use that no file held are freed after the held runs are marked.
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kOrphanBlock)) {
    const auto first = static_cast<uint16_t>(f->facts.first);
    const auto count = static_cast<uint16_t>(f->facts.count);
    if (volume.MarkBlocksFree(first, count) != Flag::kTrue) return false;
    lines.push_back(fmt::format("marked {} free in the bitmap (no file held {})",
                                Run("allocation block", "allocation blocks", first, count),
                                count == 1 ? "it" : "them"));
  }
  return true;
}

// A thread is rebuilt from the record it belongs to: its key names the thread's parent and
// name. A valence is set on the folder record the check found under its key.
bool RepairCatalog(MountedVolume& volume, const RepairPlan& plan, std::vector<std::string>& lines) {
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kMissingThread)) {
    const FindingFacts& item = f->facts;
    const CatalogKind kind = item.folder ? CatalogKind::kFolderThread : CatalogKind::kFileThread;
    // The thread's key is the item's ID with an empty name; the record carries the parent ID and
    // name the check found on the item's own key.
    if (volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(item.id, {}),
                            ThreadRecord(kind, item.parentId, item.name)) != TreeResult::kDone) {
      return false;
    }
    lines.push_back(fmt::format("rebuilt the thread record of {} (in folder {})", ItemName(item),
                                item.parentId));
  }
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kValence)) {
    const FindingFacts& folder = f->facts;
    KeyBuffer key{};
    RecordBuffer record{};
    TreeCursor cursor;
    // The folder is found again by its parent ID and name, and must still be a folder record with
    // the ID the check saw; any mismatch means the volume is not as checked, so the repair fails.
    if (volume.SearchRecord(btree::kCatalogTree, SearchKey::Catalog(folder.parentId, folder.name),
                            cursor, key, record) != SearchResult::kFound ||
        record[catalog::kRecordType] != catalog::kFolderRecord ||
        GetU32(record.data() + catalog::kFolderId) != folder.id) {
      return false;
    }
    // The valence is narrowed to 16 bits and written into the found record; only the folder
    // record's size in bytes is replaced.
    PutU16(record.data() + catalog::kFolderValence, static_cast<uint16_t>(folder.found));
    const std::span<const uint8_t> data(record.data(), catalog::kFolderRecordSize);
    if (volume.ReplaceRecord(btree::kCatalogTree, cursor, data) != TreeResult::kDone) return false;
    lines.push_back(fmt::format("set the valence of {} from {} to {}", ItemName(folder),
                                folder.recorded, folder.found));
  }
  return true;
}

void RepairMdb(MountedVolume& volume, const RepairPlan& plan, std::vector<std::string>& lines) {
  MdbEditor mdb = volume.EditMdb();
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kVolumeCounts)) {
    const uint32_t value = f->facts.found;
    const char* what = "";
    // Fields other than these four are skipped with no line: `continue` here moves on to the next
    // finding.
    switch (f->facts.field) {
      case VerifyField::kFileCount:
        mdb.SetFileCount(value);
        what = "files on the volume (drFilCnt)";
        break;
      case VerifyField::kFolderCount:
        mdb.SetFolderCount(value);
        what = "folders below the root (drDirCnt)";
        break;
      case VerifyField::kRootFiles:
        mdb.SetRootFiles(static_cast<uint16_t>(value));
        what = "files in the root folder (drNmFls)";
        break;
      case VerifyField::kRootFolders:
        mdb.SetRootFolders(static_cast<uint16_t>(value));
        what = "folders in the root folder (drNmRtDirs)";
        break;
      default:
        continue;
    }
    lines.push_back(
        fmt::format("set the MDB's count of {} from {} to {}", what, f->facts.recorded, value));
  }
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kNextCatalogId)) {
    // std::max keeps the next ID from going down: if the MDB holds 120 and the check found 100, it
    // stays 120.
    const uint32_t next = std::max(mdb.NextCatalogId(), f->facts.found);
    mdb.SetNextCatalogId(next);
    lines.push_back(
        fmt::format("set the next catalog ID (drNxtCNID) from {} to {}", f->facts.recorded, next));
  }
  // The bitmap repairs and a tree file's growth moved the count with the bits they set; a
  // count that was wrong before is set from the bitmap as it now stands.
  const uint32_t free = volume.BitmapFreeBlocks();
  // Rederived from the bitmap whatever the findings, and written only when it differs; each
  // kFreeBlockCount finding then reports the new value.
  if (mdb.FreeBlocks() != free) mdb.SetFreeBlocks(static_cast<uint16_t>(free));
  for (const VerifyFinding* f : Of(plan, VerifyProblem::kFreeBlockCount)) {
    lines.push_back(
        fmt::format("set the MDB's count of free allocation blocks (drFreeBks) from {} to {}",
                    f->facts.recorded, free));
  }
  // A volume left "in use" by a system that did not unmount it.
  if ((mdb.Attributes() & mdb::kAttrInUse) != 0 &&
      !Of(plan, VerifyProblem::kNotCleanlyUnmounted).empty()) {
    mdb.SetAttributes(static_cast<uint16_t>(mdb.Attributes() & ~mdb::kAttrInUse));
  }
}

}  // namespace

bool IsRepairable(VerifyProblem problem) {
  // Every problem not listed here is refused.
  switch (problem) {
    case VerifyProblem::kNotCleanlyUnmounted:
    case VerifyProblem::kFreeBlockCount:
    case VerifyProblem::kNextCatalogId:
    case VerifyProblem::kVolumeCounts:
    case VerifyProblem::kRecordCount:
    case VerifyProblem::kFreeNodeCount:
    case VerifyProblem::kUnusedNodeInMap:
    case VerifyProblem::kBlockFreeInBitmap:
    case VerifyProblem::kOrphanBlock:
    case VerifyProblem::kMissingThread:
    case VerifyProblem::kValence:
      return true;
    default:
      return false;
  }
}

RepairPlan PlanRepair(const VerifyResult& result) {
  RepairPlan plan;
  // Each finding goes to exactly one list, repairs or refused.
  for (const VerifyFinding& finding : result.findings) {
    (IsRepairable(finding.problem) ? plan.repairs : plan.refused).push_back(finding);
  }
  // Findings only counted cannot be inspected, so any of them makes Refused() true.
  plan.unlisted = result.unlisted;
  return plan;
}

WriteReadiness PrepareForRepair(MacVolume& volume) {
  auto* hfs = dynamic_cast<MountedVolume*>(&volume);
  return hfs != nullptr ? hfs->PrepareForRepair() : WriteReadiness::kReadOnly;
}

RepairStatus RepairVolume(MacVolume& macVolume, const RepairPlan& plan,
                          std::vector<std::string>& done) {
  // Refusal is checked first, so a plan holding only refused findings answers kRefused, not
  // kNothingToRepair.
  if (plan.Refused()) return RepairStatus::kRefused;
  if (plan.repairs.empty()) return RepairStatus::kNothingToRepair;
  auto* hfs = dynamic_cast<MountedVolume*>(&macVolume);
  if (hfs == nullptr) return RepairStatus::kReadOnly;
  MountedVolume& volume = *hfs;
  if (!volume.IsMounted()) return RepairStatus::kFailed;
  if (volume.ReadOnly()) return RepairStatus::kReadOnly;
  // Lines are gathered apart and appended to `done` only after the commit, so a failed repair adds
  // nothing to it.
  std::vector<std::string> lines;
  {
    MountedVolume::Transaction transaction(volume);
    // The order is fixed: each step relies on the ones before it, and the MDB comes last.
    // Returning from inside this scope skips Commit.
    if (!RepairTrees(volume, plan, lines) || !RepairBitmap(volume, plan, lines) ||
        !RepairCatalog(volume, plan, lines)) {
      return RepairStatus::kFailed;
    }
    RepairMdb(volume, plan, lines);
    if (transaction.Commit() != TreeResult::kDone) return RepairStatus::kWriteFailed;
  }
  done.insert(done.end(), lines.begin(), lines.end());
  if (volume.FlushVolume() != Flag::kTrue) return RepairStatus::kWriteFailed;
  // The line is added only once the flush has succeeded.
  if (!Of(plan, VerifyProblem::kNotCleanlyUnmounted).empty()) {
    done.push_back("marked the volume cleanly unmounted");
  }
  return RepairStatus::kRepaired;
}

}  // namespace tessaport
