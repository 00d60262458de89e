/*
 * Gathers the catalog tree's leaf records one at a time through Add and cross-checks them in
 * Finish after the walk. Add sorts records by type: thread records go into threads_, while folder
 * and file records become Items in items_. Each file fork's extents are claimed and its lengths
 * checked through space_. Finish builds byId_, an index into items_ sorted by ID that ItemWithId's
 * binary search needs, then checks IDs, the root folder, threads, parents with valences, folder
 * loops and the MDB's counts. Checks for something absent run only after a complete walk, since a
 * missing record may lie in an unread node.
 */
#include "hfs/volume_check_catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "disk/big_endian.h"
#include "hfs/catalog_layout.h"
#include "hfs/mdb_layout.h"

namespace tessaport::volume_check {

namespace {

// The flag of a file record that says a file thread record exists.
constexpr uint8_t kFileThreadFlag = 0x02;

// The exact data size each known record type must have; 0 marks an unknown type, which Add
// rejects.
size_t RecordSize(uint8_t type) {
  switch (type) {
    case catalog::kFolderRecord:
      return catalog::kFolderRecordSize;
    case catalog::kFileRecord:
      return catalog::kFileRecordSize;
    case catalog::kFolderThreadRecord:
    case catalog::kFileThreadRecord:
      return catalog::kThreadRecordSize;
    default:
      return 0;
  }
}

// Where one fork's extent record and length fields lie in a file record, so that one loop handles
// both forks.
struct ForkFields {
  uint8_t forkType;
  size_t extentRecord;
  size_t logicalLength;
  size_t physicalLength;
};

constexpr ForkFields kForks[] = {
    {extents::kDataFork, catalog::kDataExtents, catalog::kDataLogicalLength,
     catalog::kDataPhysicalLength},
    {extents::kResourceFork, catalog::kRsrcExtents, catalog::kRsrcLogicalLength,
     catalog::kRsrcPhysicalLength},
};

}  // namespace

FindingFacts CatalogCheck::FactsOf(const Item& item) {
  FindingFacts facts;
  facts.id = item.id;
  facts.parentId = item.parentId;
  facts.name = item.name;
  facts.folder = item.type == catalog::kFolderRecord;
  return facts;
}

std::string CatalogCheck::Describe(const Item& item) const {
  return fmt::format("{} {} {}", item.type == catalog::kFolderRecord ? "folder" : "file", item.id,
                     Quoted(item.name));
}

void CatalogCheck::Add(const LeafRecord& record) {
  const std::string where = fmt::format("catalog tree: node {} record {}", record.node, record.index);
  // A record with no data gets type 0 here rather than reading a byte past its end.
  const uint8_t type = record.dataLength > 0 ? record.data[catalog::kRecordType] : 0;
  const size_t size = RecordSize(type);
  if (size == 0) {
    context_.Report(VerifyProblem::kBadRecord, fmt::format("{}: unknown record type {}", where, type));
    return;
  }
  // A wrong size is reported. A longer record is still parsed from its first bytes, while a
  // shorter one is dropped because its fields would lie past its end.
  if (record.dataLength != size) {
    context_.Report(VerifyProblem::kBadRecord,
                    fmt::format("{}: a record of type {} holds {} bytes, not {}", where, type,
                                record.dataLength, size));
    if (record.dataLength < size) return;
  }
  const uint8_t* data = record.data;
  if (type == catalog::kFolderThreadRecord || type == catalog::kFileThreadRecord) {
    // A thread record's key holds the owner's ID and should carry no name; the owner's parent and
    // name are in the record data.
    if (!record.key.name.empty()) {
      context_.Report(VerifyProblem::kBadRecord,
                      fmt::format("{}: a thread record under a key with the name {}", where,
                                  Quoted(record.key.name)));
    }
    const uint8_t nameLength = data[catalog::kThreadName];
    if (nameLength == 0 || nameLength > catalog::kMaxNameLength) {
      context_.Report(VerifyProblem::kBadName,
                      fmt::format("{}: the thread holds a name of {} characters", where, nameLength));
    }
    // The length byte is capped at the maximum, so the copy stays inside the fixed-size record.
    const size_t kept = std::min<size_t>(nameLength, catalog::kMaxNameLength);
    threads_.push_back({record.key.id, type, GetU32(data + catalog::kThreadParentId),
                        std::string(reinterpret_cast<const char*>(data) + catalog::kThreadName + 1,
                                    kept)});
    return;
  }

  // The key supplies the parent and the name; the item's own ID is read from the record data in
  // either branch below.
  Item item{record.key.id, record.key.name, 0, type, 0, false};
  if (type == catalog::kFolderRecord) {
    item.id = GetU32(data + catalog::kFolderId);
    item.valence = GetU16(data + catalog::kFolderValence);
    ++folders_;
  } else {
    item.id = GetU32(data + catalog::kFileId);
    item.threadFlag = (data[catalog::kFileFlags] & kFileThreadFlag) != 0;
    ++files_;
    for (const ForkFields& fork : kForks) {
      const Owner owner{item.id, fork.forkType};
      // Each fork is claimed under an owner made of the file ID and the fork type, with the
      // extents overflow data passed along. Its lengths are then checked against the extents the
      // claim returns.
      const std::vector<Extent> extents = space_.ClaimFile(owner, data + fork.extentRecord, overflow_);
      space_.CheckForkLengths(owner, extents, GetU32(data + fork.logicalLength),
                              GetU32(data + fork.physicalLength));
    }
  }
  // The root folder, whose parent is 1, carries the volume name, so it gets the MDB's name limit
  // and not the catalog's.
  const size_t maxName = item.parentId == kRootParentId ? mdb::kMaxNameLength : catalog::kMaxNameLength;
  if (item.name.empty() || item.name.size() > maxName) {
    context_.Report(VerifyProblem::kBadName,
                    fmt::format("{} ({}): a name of {} characters, not 1 to {}", Describe(item),
                                where, item.name.size(), maxName));
  }
  items_.push_back(std::move(item));
}

// Binary search over byId_, so it works only after Finish has built and sorted it. With duplicate
// IDs it finds the first such item in items_ order, because the sort is stable.
const CatalogCheck::Item* CatalogCheck::ItemWithId(uint32_t id) const {
  const auto at = std::lower_bound(byId_.begin(), byId_.end(), id,
                                   [this](size_t i, uint32_t value) { return items_[i].id < value; });
  return at != byId_.end() && items_[*at].id == id ? &items_[*at] : nullptr;
}

// byId_ is rebuilt from scratch here, and the sort must come first because the checks below look
// items up through ItemWithId.
void CatalogCheck::Finish(bool complete) {
  byId_.resize(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) byId_[i] = i;
  std::stable_sort(byId_.begin(), byId_.end(),
                   [this](size_t a, size_t b) { return items_[a].id < items_[b].id; });
  CheckIds();
  CheckRoot();
  CheckThreads(complete);
  CheckParents(complete);
  CheckFolderLoops();
  if (complete) CheckCounts();
}

void CatalogCheck::CheckIds() {
  // Sorted order puts equal IDs side by side, so comparing neighbours finds each duplicate.
  for (size_t i = 1; i < byId_.size(); ++i) {
    const Item& a = items_[byId_[i - 1]];
    const Item& b = items_[byId_[i]];
    if (a.id == b.id) {
      context_.Report(VerifyProblem::kDuplicateId,
                      fmt::format("{} and {} share one ID", Describe(a), Describe(b)));
    }
  }
  for (const Item& item : items_) {
    const bool root = item.type == catalog::kFolderRecord && item.id == kRootFolderId;
    // Only the root folder may have an ID below the first user ID.
    if (item.id < kFirstUserCatalogId && !root) {
      context_.Report(VerifyProblem::kBadId,
                      fmt::format("{}: its ID lies in the range kept for the system", Describe(item)));
    }
  }
  const uint32_t next = GetU32(context_.mdb.data() + mdb::kNxtCNID);
  // The highest ID must be below the MDB's next catalog ID. The found value is one more than that
  // ID, the least next ID that would fit: a highest ID of 40 gives 41.
  if (!byId_.empty() && items_[byId_.back()].id >= next) {
    const Item& highest = items_[byId_.back()];
    context_.Report(VerifyProblem::kNextCatalogId,
                    fmt::format("{}: its ID is not below the next catalog ID, {}",
                                Describe(highest), next),
                    {.field = VerifyField::kNextCatalogId,
                     .recorded = next,
                     .found = highest.id + 1});
  }
}

void CatalogCheck::CheckRoot() {
  const Item* root = ItemWithId(kRootFolderId);
  if (root == nullptr || root->type != catalog::kFolderRecord) {
    context_.Report(VerifyProblem::kRootFolder, "catalog: no root folder (ID 2)");
    return;
  }
  if (root->parentId != kRootParentId) {
    context_.Report(VerifyProblem::kRootFolder,
                    fmt::format("{}: the root folder lies in folder {}, not at the top (1)",
                                Describe(*root), root->parentId));
  }
  // Every item other than the root folder with parent 1 is reported, including a second item with
  // the root's ID.
  for (const Item& item : items_) {
    if (item.parentId == kRootParentId && &item != root) {
      context_.Report(VerifyProblem::kRootFolder,
                      fmt::format("{} lies beside the root folder (parent 1)", Describe(item)));
    }
  }
  const uint8_t* m = context_.mdb.data();
  // The MDB's volume name is a length byte followed by its characters; the length is capped at the
  // maximum, so no byte past the field is read.
  const std::string volumeName(reinterpret_cast<const char*>(m + mdb::kVN + 1),
                               std::min<size_t>(m[mdb::kVN], mdb::kMaxNameLength));
  if (volumeName != root->name) {
    context_.Report(VerifyProblem::kVolumeName,
                    fmt::format("the MDB names the volume {}, the root folder is named {}",
                                Quoted(volumeName), Quoted(root->name)));
  }
}

void CatalogCheck::CheckThreads(bool complete) {
  std::unordered_map<uint32_t, const Thread*> byOwner;
  // When one ID has several threads, emplace keeps the first.
  for (const Thread& thread : threads_) byOwner.emplace(thread.ownerId, &thread);
  for (const Item& item : items_) {
    const bool folder = item.type == catalog::kFolderRecord;
    const auto found = byOwner.find(item.id);
    if (found == byOwner.end()) {
      // Folders always need a thread; files need one only when their thread flag is set.
      if (complete && (folder || item.threadFlag)) {
        context_.Report(VerifyProblem::kMissingThread,
                        fmt::format("{}: no thread record", Describe(item)), FactsOf(item));
      }
      continue;
    }
    const Thread& thread = *found->second;
    // The thread must be of the owner's kind and must name the same parent and name as the item's
    // key.
    if (thread.type != (folder ? catalog::kFolderThreadRecord : catalog::kFileThreadRecord)) {
      context_.Report(VerifyProblem::kBadThread,
                      fmt::format("{}: its thread record is a {} thread", Describe(item),
                                  folder ? "file" : "folder"));
    } else if (thread.parentId != item.parentId || thread.name != item.name) {
      context_.Report(VerifyProblem::kBadThread,
                      fmt::format("{} in folder {}: its thread names {} in folder {}",
                                  Describe(item), item.parentId, Quoted(thread.name),
                                  thread.parentId));
    }
  }
  if (!complete) return;
  // Threads with no owner are reported only after a complete walk, since the owner may sit in an
  // unread node.
  for (const Thread& thread : threads_) {
    if (ItemWithId(thread.ownerId) == nullptr) {
      context_.Report(VerifyProblem::kBadThread,
                      fmt::format("catalog: the thread record of ID {} ({} in folder {}) belongs "
                                  "to no folder or file",
                                  thread.ownerId, Quoted(thread.name), thread.parentId));
    }
  }
}

// Counts each folder's direct children while checking parents; top-level items are skipped. A
// missing parent is reported only after a complete walk, and a parent that is a file is always
// reported.
void CatalogCheck::CheckParents(bool complete) {
  std::unordered_map<uint32_t, uint32_t> children;
  for (const Item& item : items_) {
    if (item.parentId == kRootParentId) continue;
    const Item* parent = ItemWithId(item.parentId);
    if (parent == nullptr) {
      if (complete) {
        context_.Report(VerifyProblem::kBadParent,
                        fmt::format("{}: its parent ID {} names no folder", Describe(item),
                                    item.parentId));
      }
    } else if (parent->type != catalog::kFolderRecord) {
      context_.Report(VerifyProblem::kBadParent,
                      fmt::format("{}: its parent is {}", Describe(item), Describe(*parent)));
    } else {
      ++children[item.parentId];
    }
  }
  if (!complete) return;
  for (const Item& item : items_) {
    if (item.type != catalog::kFolderRecord) continue;
    // operator[] gives 0 for a folder with no children, so an empty folder with valence 0 passes.
    const uint32_t count = children[item.id];
    if (item.valence != count) {
      FindingFacts facts = FactsOf(item);
      facts.field = VerifyField::kValence;
      facts.recorded = item.valence;
      facts.found = count;
      context_.Report(VerifyProblem::kValence,
                      fmt::format("{}: valence {}, it holds {} items", Describe(item), item.valence,
                                  count),
                      std::move(facts));
    }
  }
}

// Folders whose parent chain comes back to itself: no path from the root reaches them.
void CatalogCheck::CheckFolderLoops() {
  enum : uint8_t { kUnseen, kOnPath, kDone };
  std::unordered_map<uint32_t, uint8_t> state;
  // Follows each folder's parent chain and marks the folders on the current path. Meeting a folder
  // already on the path means a loop. The chain ends quietly at a folder already done, the root, a
  // missing parent or a file, and done marks mean a folder is entered at most once. For example,
  // if folders 20 and 21 name each other as parent, the walk goes 20, 21, 20, and 20 is reported.
  for (const Item& start : items_) {
    if (start.type != catalog::kFolderRecord) continue;
    std::vector<uint32_t> path;
    const Item* folder = &start;
    while (folder != nullptr && folder->type == catalog::kFolderRecord &&
           state[folder->id] == kUnseen) {
      state[folder->id] = kOnPath;
      path.push_back(folder->id);
      // The root ends the chain, whatever its parent field says.
      folder = folder->id == kRootFolderId ? nullptr : ItemWithId(folder->parentId);
    }
    if (folder != nullptr && state[folder->id] == kOnPath) {
      context_.Report(VerifyProblem::kFolderLoop,
                      fmt::format("{}: its parent folders lead back to it, never to the root",
                                  Describe(*folder)));
    }
    for (uint32_t id : path) state[id] = kDone;
  }
}

void CatalogCheck::CheckCounts() {
  uint32_t rootFiles = 0;
  uint32_t rootFolders = 0;
  for (const Item& item : items_) {
    // Only direct children of the root folder, ID 2, count here. Anything that is not a file
    // counts as a folder, since items hold only those two kinds.
    if (item.parentId != kRootFolderId) continue;
    (item.type == catalog::kFileRecord ? rootFiles : rootFolders) += 1;
  }
  const uint8_t* m = context_.mdb.data();
  // drDirCnt leaves out the root folder, so one is taken off the number of folder records found.
  const uint32_t belowRoot = folders_ > 0 ? folders_ - 1 : 0;
  const struct {
    const char* what;
    VerifyField field;
    uint32_t recorded;
    uint32_t found;
  } kCounts[] = {
      {"files on the volume (drFilCnt)", VerifyField::kFileCount, GetU32(m + mdb::kFilCnt), files_},
      {"folders below the root (drDirCnt)", VerifyField::kFolderCount, GetU32(m + mdb::kDirCnt),
       belowRoot},
      {"files in the root folder (drNmFls)", VerifyField::kRootFiles, GetU16(m + mdb::kNmFls),
       rootFiles},
      {"folders in the root folder (drNmRtDirs)", VerifyField::kRootFolders,
       GetU16(m + mdb::kNmRtDirs), rootFolders},
  };
  for (const auto& count : kCounts) {
    if (count.recorded != count.found) {
      context_.Report(VerifyProblem::kVolumeCounts,
                      fmt::format("the MDB counts {} {}, the catalog holds {}", count.recorded,
                                  count.what, count.found),
                      {.field = count.field, .recorded = count.recorded, .found = count.found});
    }
  }
}

}  // namespace tessaport::volume_check
