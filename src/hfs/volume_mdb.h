// The mounted volume's MDB: block 2, pinned in the node cache for the life of the mount.
// Reading goes through the view; every change through Edit, which journals the block and
// marks it dirty, so that it is written with the transaction that changed it.
#pragma once

#include "hfs/mdb.h"
#include "hfs/node_cache.h"

namespace tessaport {

class VolumeMdb {
 public:
  [[nodiscard]] Status Load(NodeCache& cache) {
    return cache.Read(mdb::kBlock, WriteOrder::kMdb, ref_);
  }
  void Unload() { ref_.Release(); }
  bool Loaded() const { return static_cast<bool>(ref_); }

  MdbView View() const { return MdbView(ref_.Bytes()); }
  MdbEditor Edit() { return MdbEditor(ref_.Edit()); }
  bool Dirty() const { return ref_.Dirty(); }

 private:
  NodeCache::Ref ref_;
};

}  // namespace tessaport
