// The catalog side of a volume check: each leaf record's type, size and names as it comes
// from the tree walk (a file's forks go to the allocation check at once), then, over all of
// them, IDs, threads, parents, valences, the root and the MDB's counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hfs/volume_check_btree.h"
#include "hfs/volume_check_space.h"

namespace tessaport::volume_check {

class CatalogCheck {
 public:
  CatalogCheck(CheckContext& context, SpaceCheck& space, OverflowRecords& overflow)
      : context_(context), space_(space), overflow_(overflow) {}

  void Add(const LeafRecord& record);
  // The checks across records. Those that miss something (a thread, a parent, a child of
  // a valence, a count) run only when `complete`: every record of the catalog was seen.
  void Finish(bool complete);

  uint32_t Files() const { return files_; }
  uint32_t Folders() const { return folders_; }

 private:
  // A folder or file record.
  struct Item {
    uint32_t parentId;
    std::string name;
    uint32_t id;
    uint8_t type;
    uint16_t valence;  // folders
    bool threadFlag;   // files: the record says a file thread exists
  };
  struct Thread {
    uint32_t ownerId;  // the key's ID: the folder or file the thread belongs to
    uint8_t type;
    uint32_t parentId;
    std::string name;
  };

  void AddFile(const Item& item, const uint8_t* data);
  void CheckIds();
  void CheckRoot();
  void CheckThreads(bool complete);
  void CheckParents(bool complete);
  void CheckFolderLoops();
  void CheckCounts();
  std::string Describe(const Item& item) const;
  // The item's ID and key, for findings about it.
  static FindingFacts FactsOf(const Item& item);
  const Item* ItemWithId(uint32_t id) const;

  CheckContext& context_;
  SpaceCheck& space_;
  OverflowRecords& overflow_;
  std::vector<Item> items_;
  std::vector<Thread> threads_;
  std::vector<size_t> byId_;  // indexes into items_, sorted by ID (built by Finish)
  uint32_t files_ = 0;
  uint32_t folders_ = 0;
};

}  // namespace tessaport::volume_check
