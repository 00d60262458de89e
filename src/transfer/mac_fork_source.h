// One fork of an open Macintosh file read as a ByteSource, and the facts of a file as its
// catalog entry tells them.
#pragma once

#include "hfs/catalog_entry.h"
#include "hfs/mounted_volume.h"
#include "transfer/byte_stream.h"
#include "transfer/mac_file_facts.h"

namespace tessaport {

enum class MacFork : uint8_t { kData, kResource };

class MacForkSource : public ByteSource {
 public:
  MacForkSource(MountedVolume& volume, MacFile& file, MacFork fork)
      : volume_(volume), file_(file), fork_(fork) {}
  int64_t Read(uint8_t* buffer, size_t count) override;

 private:
  MountedVolume& volume_;
  MacFile& file_;
  MacFork fork_;
};

// Name, type, creator, Finder flags, fork lengths and dates of a file's catalog entry.
MacFileFacts FactsOfEntry(const CatalogEntry& entry);

}  // namespace tessaport
