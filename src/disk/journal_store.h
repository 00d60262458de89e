// Where a drive's redo journal is kept, behind one small interface: a file beside the image
// (or in the state folder) for real drives, memory for tests and for drives that have no
// place for one. The commit path is handed a store and never knows which.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "disk/status.h"

namespace tessaport {

class JournalStore {
 public:
  virtual ~JournalStore() = default;

  // What the store holds (empty when it holds no journal).
  [[nodiscard]] virtual Status Load(std::vector<uint8_t>& bytes) = 0;
  // Replaces what it holds with `bytes`, durably: once this answers kStatusOk the bytes
  // survive a kill or a power cut.
  [[nodiscard]] virtual Status Store(std::span<const uint8_t> bytes) = 0;
  // Removes the journal. Called only once every block it names is on the medium, so a
  // journal that a power cut brings back replays bytes already in place.
  [[nodiscard]] virtual Status Clear() = 0;
  // False when Store and Clear cannot succeed (a folder that cannot be written).
  virtual bool Writable() const = 0;
  // Where it is, for messages.
  virtual std::string Describe() const = 0;
};

// A journal in memory: survives nothing, keeps the engine's commit path the same for
// drives without a place for a journal and for tests.
class MemoryJournalStore : public JournalStore {
 public:
  Status Load(std::vector<uint8_t>& out) override {
    out = bytes;
    return kStatusOk;
  }
  Status Store(std::span<const uint8_t> data) override {
    if (!writable) return kBiosWriteProtected;
    bytes.assign(data.begin(), data.end());
    return kStatusOk;
  }
  Status Clear() override {
    if (!writable) return kBiosWriteProtected;
    bytes.clear();
    return kStatusOk;
  }
  bool Writable() const override { return writable; }
  std::string Describe() const override { return "memory"; }

  std::vector<uint8_t> bytes;
  bool writable = true;
};

}  // namespace tessaport
