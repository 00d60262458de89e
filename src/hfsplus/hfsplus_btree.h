// A B-tree file of an HFS+ volume (the catalog, the extents overflow file), read-only: its
// header, nodes checked as they are read (kind, height, record offsets inside the node),
// a descent to a key, and a walk along the leaves. Every count and offset comes from the
// disk and is checked; a walk never visits more nodes than the tree has.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "hfsplus/hfsplus_fork.h"

namespace tessaport::hfsplus {

class BTree {
 public:
  // A node as read: its descriptor and its records (key and data of each).
  struct Node {
    std::vector<uint8_t> bytes;
    int8_t kind = 0;
    uint8_t height = 0;
    uint32_t next = 0;
    struct Record {
      std::span<const uint8_t> key;   // without the key length
      std::span<const uint8_t> data;
    };
    std::vector<Record> records;
  };
  // A leaf record: the node and the record's index in it.
  struct Position {
    std::shared_ptr<const Node> node;
    size_t record = 0;
  };
  // Compares a record's key with the key sought: < 0, 0, > 0.
  using KeyOrder = std::function<int(std::span<const uint8_t> key)>;

  BTree(VolumeReader& reader, ForkPlace fork) : reader_(reader), fork_(std::move(fork)) {}

  // Reads and checks the header node: false when it cannot describe a tree.
  bool Open();
  uint8_t KeyCompareType() const { return keyCompareType_; }
  bool Empty() const { return depth_ == 0; }

  // The leaf record with the greatest key not above the one sought (record -1 as
  // `nullopt` when every key is above it, or the tree is empty), or `damaged`.
  struct Found {
    bool damaged = false;
    std::optional<Position> at;  // the last key <= the one sought
    std::optional<Position> after;  // the first key > the one sought, when in the same leaf
  };
  Found Find(const KeyOrder& order);
  // The record after `at`, along the leaves: nullopt at the tree's end; `damaged` set
  // when the walk meets a node it cannot read or loops.
  std::optional<Position> Next(const Position& at, bool& damaged, uint32_t& visited);
  uint32_t TotalNodes() const { return totalNodes_; }

 private:
  std::shared_ptr<const Node> ReadNode(uint32_t index);

  VolumeReader& reader_;
  ForkPlace fork_;
  uint16_t nodeSize_ = 0;
  uint16_t maxKeyLength_ = 0;
  uint16_t depth_ = 0;
  uint32_t root_ = 0;
  uint32_t totalNodes_ = 0;
  uint8_t keyCompareType_ = 0;
  bool variableIndexKeys_ = false;
  std::unordered_map<uint32_t, std::shared_ptr<const Node>> cache_;
};

}  // namespace tessaport::hfsplus
