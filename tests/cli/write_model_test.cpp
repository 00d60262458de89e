// The write commands in random order against a model of the volume: mkdir, put (new files
// and overwrites, either fork), rm, rm -r, mv (renames, moves, case-only renames, moves a
// folder cannot make) and settype. Each command's exit code is the model's; the checker
// runs after every batch; at the end hfsutils (hcopy -m) and the engine read every file's
// forks, type and creator, and list every folder as the model has it.
// TESSAPORT_MODEL_STEPS and TESSAPORT_MODEL_SEED make longer runs (scripts/write-model).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "fixtures/cli_runner.h"
#include "fixtures/file_writer.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/mac_name_order.h"

namespace tessaport::testing {
namespace {

// Default number of random commands; SetUp reads the same variable with the same default to size
// the disk, so both must agree.
constexpr uint64_t kDefaultSteps = 300;

// strtoull yields 0 when the value has no leading digits, so a set but malformed variable gives
// zero steps or seed 0, not the fallback.
uint64_t EnvironmentNumber(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value == nullptr ? fallback : std::strtoull(value, nullptr, 10);
}

// Orders children with CompareMacNames, so Compare can walk a folder's map alongside the hfsutils
// listing; two names this comparison calls equal are one key, which is what lets a case-only
// rename find the item itself.
struct NameOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareMacNames(a, b) < 0;
  }
};

// One node of the model tree: folders own their children through the map, and only the root has no
// parent.
struct Item {
  std::string name;  // as stored (its case)
  bool folder = false;
  std::map<std::string, std::unique_ptr<Item>, NameOrder> children;  // folders
  Item* parent = nullptr;
  std::vector<uint8_t> data, resource;  // files
  std::string type, creator;
};

// Joins names with ":" from below the root, which maps to ""; e.g. "Beta" inside "alpha" gives
// "alpha:Beta".
std::string PathOf(const Item* item) {
  if (item->parent == nullptr) return "";
  const std::string up = PathOf(item->parent);
  return up.empty() ? item->name : up + ":" + item->name;
}

// Walks parent links from folder upwards, so a folder counts as inside itself; mv uses this to
// forbid moving a folder into itself or any folder below it.
bool IsInside(const Item* folder, const Item* ancestor) {
  for (; folder != nullptr; folder = folder->parent) {
    if (folder == ancestor) return true;
  }
  return false;
}

class Model {
 public:
  Model() { root_.folder = true; }
  Item& Root() { return root_; }

  // Preorder walk, so the root is always folders[0]; mv relies on that to leave the root out.
  void Collect(Item* at, std::vector<Item*>& folders, std::vector<Item*>& files) {
    (at->folder ? folders : files).push_back(at);
    for (auto& [name, child] : at->children) Collect(child.get(), folders, files);
  }
  Item* Child(Item* folder, const std::string& name) {
    const auto found = folder->children.find(name);
    return found == folder->children.end() ? nullptr : found->second.get();
  }
  // Assigning by key replaces any child with an equal name, so callers add only after Child
  // returned null.
  Item* Add(Item* folder, const std::string& name, bool isFolder) {
    auto item = std::make_unique<Item>();
    item->name = name;
    item->folder = isFolder;
    item->parent = folder;
    Item* added = item.get();
    folder->children[name] = std::move(item);
    return added;
  }
  // Detaches the item and its subtree by its stored name; dropping the result frees them (rm),
  // keeping it lets mv reinsert them. The item's parent must exist, so never pass the root.
  std::unique_ptr<Item> Take(Item* item) {
    auto node = item->parent->children.extract(item->name);
    return std::move(node.mapped());
  }

 private:
  Item root_;
};

// Only eight names, so steps often land on an existing name and exercise overwrites, clashes and
// non-empty folders.
const char* const kNames[] = {"alpha", "Beta", "gamma", "delta", "Ep", "zeta", "eta", "theta"};

// Flips the case of each ASCII letter, e.g. "Beta" becomes "bETA".
std::string ToggleCase(std::string name) {
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
  }
  return name;
}

class WriteModel : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("model.img");
    // The model never runs out of space: a long run, which fills a floppy, gets a bigger disk.
    const uint64_t steps = EnvironmentNumber("TESSAPORT_MODEL_STEPS", kDefaultSteps);
    // E.g. 5000 steps gives 5000 / 500 + 2 = 12, a "12M" image; up to 1000 steps keeps the floppy
    // size.
    const std::string size = steps <= 1000 ? "1440K" : std::to_string(steps / 500 + 2) + "M";
    ASSERT_EQ(RunCliWith({"newimage", image_, size}).exitCode, 0);
    ASSERT_EQ(RunCliWith({"format", image_, "Model"}).exitCode, 0);
    // Source files for put are written here under the Macintosh name they should get.
    std::filesystem::create_directories(dir_.File("pc"));
  }

  // Runs a command on the image; its exit code must be the model's.
  void Expect(std::vector<std::string> arguments, bool succeeds) {
    // The image path goes after the command name, as every command takes it first.
    arguments.insert(arguments.begin() + 1, image_);
    const CliRun run = RunCliWith(arguments);
    std::string line;
    for (const std::string& a : arguments) line += a + " ";
    // The model only predicts success (0) or refusal (1); a usage error (2) fails the step.
    ASSERT_EQ(run.exitCode, succeeds ? 0 : 1) << line << "\n" << run.err;
  }

  std::vector<uint8_t> RandomBytes(std::mt19937& random) {
    static const uint32_t kSizes[] = {0, 1, 511, 512, 513, 1024, 4000, 20000};
    // One time in four a random size below 30000, otherwise one of the fixed sizes, which include
    // an empty fork.
    const auto size = static_cast<uint32_t>(random() % 4 == 0 ? random() % 30000 : kSizes[random() % 8]);
    return PatternBytes(size, static_cast<uint32_t>(random()));
  }

  void Step(std::mt19937& random);
  void Compare();

  TempDir dir_;
  std::string image_;
  Model model_;
};

void WriteModel::Step(std::mt19937& random) {
  std::vector<Item*> folders;
  std::vector<Item*> files;
  model_.Collect(&model_.Root(), folders, files);
  // folders always holds the root, so the modulo never divides by zero.
  Item* folder = folders[random() % folders.size()];
  const std::string name = kNames[random() % std::size(kNames)];
  const std::string folderPath = PathOf(folder);
  const std::string path = folderPath.empty() ? name : folderPath + ":" + name;
  Item* existing = model_.Child(folder, name);
  // Of eight outcomes: mkdir 1, put 2, rm 1, mv 2, settype 1, plain rm of a folder 1.
  switch (random() % 8) {
    case 0: {  // mkdir
      ASSERT_NO_FATAL_FAILURE(Expect({"mkdir", path}, existing == nullptr));
      if (existing == nullptr) model_.Add(folder, name, true);
      break;
    }
    case 1:
    case 2: {  // put, a new file or over one
      const bool resource = random() % 3 == 0;
      const std::vector<uint8_t> bytes = RandomBytes(random);
      WriteFileBytes(dir_.File("pc/" + name), bytes);
      // A put fails only where a folder already has the name; over a file it overwrites.
      const bool ok = existing == nullptr || !existing->folder;
      ASSERT_NO_FATAL_FAILURE(Expect({"put", "-t", resource ? "rsrc" : "data",
                                      dir_.File("pc/" + name), folderPath.empty() ? ":" : folderPath},
                                     ok));
      if (!ok) break;
      Item* file = existing != nullptr ? existing : model_.Add(folder, name, false);
      // The fork not written ends up empty, and type and creator are set to DATA and QURR even on
      // an overwrite.
      file->data = resource ? std::vector<uint8_t>{} : bytes;
      file->resource = resource ? bytes : std::vector<uint8_t>{};
      file->type = "DATA";
      file->creator = "QURR";
      break;
    }
    case 3: {  // rm, rm -r
      if (existing == nullptr) break;
      const bool recursive = random() % 2 == 0;
      // Only a non-empty folder removed without -r is refused.
      const bool ok = !existing->folder || recursive || existing->children.empty();
      if (recursive) {
        ASSERT_NO_FATAL_FAILURE(Expect({"rm", "-r", PathOf(existing)}, ok));
      } else {
        ASSERT_NO_FATAL_FAILURE(Expect({"rm", PathOf(existing)}, ok));
      }
      if (ok) model_.Take(existing);
      break;
    }
    case 4:
    case 5: {  // mv: a rename in place, a case-only rename, or a move
      std::vector<Item*> items = files;
      // Skips folders[0], the root, which cannot be moved.
      items.insert(items.end(), folders.begin() + 1, folders.end());
      if (items.empty()) break;
      Item* item = items[random() % items.size()];
      const int kind = static_cast<int>(random() % 3);
      // kind 0 renames in place to the drawn name, kind 1 toggles the case of the current name,
      // kind 2 moves into the drawn folder under the drawn name.
      std::string newName = kind == 1 ? ToggleCase(item->name) : name;
      Item* target = kind == 2 ? folder : item->parent;
      const std::string targetPath = PathOf(target);
      const std::string newPath = targetPath.empty() ? newName : targetPath + ":" + newName;
      // A new path naming another folder is the folder to move into, under the same name.
      Item* named = model_.Child(target, newName);
      // E.g. mv "alpha:Beta" to "gamma" where gamma is a folder: the target becomes gamma and the
      // name stays "Beta", which may itself clash there.
      if (named != nullptr && named->folder && named != item) {
        target = named;
        newName = item->name;
        named = model_.Child(target, newName);
      }
      // Succeeds if nothing else holds the destination name (the item itself may, as in a
      // case-only rename) and a folder does not land inside itself.
      const bool ok = (named == nullptr || named == item) &&
                      !(item->folder && IsInside(target, item));
      const std::string itemPath = PathOf(item);
      ASSERT_NO_FATAL_FAILURE(Expect({"mv", itemPath, newPath}, ok));
      if (!ok) break;
      // Take must come first: the new key can compare equal to the old one, and inserting before
      // extracting would remove the new node.
      std::unique_ptr<Item> moved = model_.Take(item);
      moved->name = newName;
      moved->parent = target;
      target->children[newName] = std::move(moved);
      break;
    }
    case 6: {  // settype
      // Only files get a settype, since the command refuses folders.
      if (files.empty()) break;
      Item* file = files[random() % files.size()];
      std::string type(4, 'a');
      std::string creator(4, 'A');
      for (char& c : type) c = static_cast<char>('a' + random() % 26);
      for (char& c : creator) c = static_cast<char>('A' + random() % 26);
      ASSERT_NO_FATAL_FAILURE(
          Expect({"settype", PathOf(file), "--type", type, "--creator", creator}, true));
      file->type = type;
      file->creator = creator;
      break;
    }
    default: {  // rm of a folder without -r
      if (existing == nullptr || !existing->folder) break;
      // Same rule as case 3 without -r; here only folders are tried, by their drawn path.
      ASSERT_NO_FATAL_FAILURE(Expect({"rm", path}, existing->children.empty()));
      if (existing->children.empty()) model_.Take(existing);
      break;
    }
  }
}

void WriteModel::Compare() {
  std::vector<Item*> folders;
  std::vector<Item*> files;
  model_.Collect(&model_.Root(), folders, files);
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image_);
  ASSERT_TRUE(oracle);
  for (Item* folder : folders) {
    const std::string path = PathOf(folder);
    const std::optional<std::vector<HlsEntry>> listed = oracle->List(path);
    ASSERT_TRUE(listed) << path;
    ASSERT_EQ(listed->size(), folder->children.size()) << path;
    auto child = folder->children.begin();
    // Assumes hls lists a folder in the same order as NameOrder keeps the map.
    for (const HlsEntry& entry : *listed) {
      EXPECT_EQ(entry.name, child->second->name) << path;
      EXPECT_EQ(entry.folder, child->second->folder) << entry.name;
      ++child;
    }
  }
  // The engine's own view of the image, compared alongside hfsutils for each file.
  MountedImage mounted(image_);
  for (Item* file : files) {
    const std::string path = PathOf(file);
    const std::string host = dir_.File("out.bin");
    // The -m copy is MacBinary, carrying both forks, type and creator in one host file, reused for
    // each file.
    ASSERT_TRUE(oracle->CopyOut(path, host, "-m")) << path;
    const std::optional<MacBinaryFile> copied = DecodeMacBinary(ReadFileBytes(host));
    ASSERT_TRUE(copied) << path;
    EXPECT_EQ(copied->data, file->data) << path;
    EXPECT_EQ(copied->resource, file->resource) << path;
    EXPECT_EQ(copied->type, file->type) << path;
    EXPECT_EQ(copied->creator, file->creator) << path;
    EXPECT_EQ(ReadWholeFork(mounted.Volume(), path, false), file->data) << path;
    EXPECT_EQ(ReadWholeFork(mounted.Volume(), path, true), file->resource) << path;
  }
}

TEST_F(WriteModel, RandomCommandsAgreeWithTheModel) {
  const uint64_t steps = EnvironmentNumber("TESSAPORT_MODEL_STEPS", kDefaultSteps);
  const uint64_t seed = EnvironmentNumber("TESSAPORT_MODEL_SEED", 1);
  // The seed is cut to 32 bits, so seeds differing only above that repeat a run.
  std::mt19937 random(static_cast<uint32_t>(seed));
  for (uint64_t step = 0; step < steps; ++step) {
    ASSERT_NO_FATAL_FAILURE(Step(random)) << "step " << step;
    // The checker runs after steps 24, 49, 74 and so on, once per batch of 25.
    if (step % 25 == 24) {
      const VerifyResult result = CheckImage(image_);
      ASSERT_TRUE(result.Clean()) << "step " << step << "\n" << Describe(result);
    }
  }
  Compare();
}

}  // namespace
}  // namespace tessaport::testing
