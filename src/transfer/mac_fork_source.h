// One fork of an open Macintosh file read as a ByteSource, and the facts of a file as its
// catalog entry tells them.
#pragma once

#include "fs/mac_volume.h"
#include "transfer/byte_stream.h"
#include "transfer/mac_file_facts.h"

namespace tessaport {

class MacForkSource : public ByteSource {
 public:
  explicit MacForkSource(ForkReader& fork) : fork_(fork) {}
  TransferResult<size_t> Read(uint8_t* buffer, size_t count) override;

 private:
  ForkReader& fork_;
};

// Name, type, creator, Finder flags, fork lengths and dates of a file's catalog entry.
MacFileFacts FactsOfEntry(const CatalogEntry& entry);

}  // namespace tessaport
