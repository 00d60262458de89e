// A crash at every write: each operation of the table runs once on a memory drive and a
// journal store that record every write, flush and journal change in one sequence; then,
// for every prefix of that sequence, the drive and the journal are built as a crash there
// would leave them, the volume is mounted (which settles the journal) and must be clean,
// hold every item as it was before the operation or as the operation leaves it (never
// anything in between, never lost), and hold every item reported done before the crash as
// the operation leaves it. A crash is modelled two ways: every write up to it happened, in
// order; and the writes after the last flush were lost. A journal write cut in half is
// tried too. The repair starts from a volume with the damage an old crash leaves; a crash
// during it may leave that damage, but never more than the repair can still set right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "disk/big_endian.h"
#include "disk/disk_context.h"
#include "disk/journal_store.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/file_writer.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/memory_drive.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/scripted_shell.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"
#include "hfs/mdb_layout.h"
#include "hfs/volume_repair.h"
#include "ui/list_model.h"
#include "ui/list_selection.h"
#include "ui/shell_copy_report.h"
#include "transfer/copy_to_mac.h"
#include "transfer/file_type_tables.h"
#include "transfer/volume_copy_target.h"

namespace tessaport::testing {
namespace {

// One step that reaches the drive or the journal.
struct Event {
  enum Kind { kWrite, kFlush, kJournalStore, kJournalClear } kind;
  uint32_t sector = 0;
  std::vector<uint8_t> bytes{};
};

struct Recording {
  std::vector<Event> events;
};

class RecordingDrive : public MemoryDrive {
 public:
  RecordingDrive(const std::vector<uint8_t>& image, Recording& recording)
      : MemoryDrive(512, static_cast<uint32_t>(image.size() / 512)), recording_(recording) {
    data = image;
  }
  Status WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer) override {
    const Status status = MemoryDrive::WriteSectors(sector, count, buffer);
    if (status == kStatusOk) {
      recording_.events.push_back(
          {Event::kWrite, sector, std::vector<uint8_t>(buffer, buffer + size_t{count} * 512)});
    }
    return status;
  }
  Status Flush() override {
    recording_.events.push_back({Event::kFlush});
    return kStatusOk;
  }

 private:
  Recording& recording_;
};

class RecordingJournal : public MemoryJournalStore {
 public:
  explicit RecordingJournal(Recording& recording) : recording_(recording) {}
  Status Store(std::span<const uint8_t> data) override {
    recording_.events.push_back({Event::kJournalStore, 0, {data.begin(), data.end()}});
    return MemoryJournalStore::Store(data);
  }
  Status Clear() override {
    recording_.events.push_back({Event::kJournalClear});
    return MemoryJournalStore::Clear();
  }

 private:
  Recording& recording_;
};

// An item of the volume as a state: a file's data fork, a folder, or nothing.
struct ItemState {
  enum Kind { kAbsent, kFile, kFolder } kind = kAbsent;
  std::vector<uint8_t> bytes;
  bool operator==(const ItemState&) const = default;
};

ItemState FileState(std::vector<uint8_t> bytes) { return {ItemState::kFile, std::move(bytes)}; }
const ItemState kFolderState{ItemState::kFolder, {}};
const ItemState kAbsentState{};

ItemState StateOf(MountedVolume& volume, const std::string& path) {
  const MacPathParts parts = volume.SplitMacPath(path);
  CatalogEntry entry;
  if (parts.parentId == 0 ||
      volume.GetCatalogEntry(parts.parentId, parts.name, entry) != FileResult::kOk) {
    return kAbsentState;
  }
  if (entry.IsFolder()) return kFolderState;
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFork(volume, path, false);
  return FileState(bytes.value_or(std::vector<uint8_t>{0xBA, 0xD0}));
}

// What an operation does to one path: its state before and after.
struct Change {
  std::string path;
  ItemState before;
  ItemState after;
};

// The volume every case starts from: files and folders written through the engine.
struct StartVolume {
  std::vector<uint8_t> image;
  std::map<std::string, ItemState> items;
};

StartVolume MakeStartVolume(const TempDir& dir) {
  const std::string path = FormattedImage(dir.File("start.img"), 1600, "Crash");
  StartVolume start;
  {
    MountedImage mounted(path);
    MountedVolume& volume = mounted.Volume();
    for (const char* folder : {"Docs", "Docs:Old", "Empty"}) {
      EXPECT_EQ(volume.CreateMacFolder(folder), FileResult::kOk);
      start.items[folder] = kFolderState;
    }
    const std::pair<const char*, size_t> files[] = {
        {"Readme", 700},    {"Docs:Letter", 3000}, {"Docs:Big", 40000},
        {"Docs:Old:A", 10}, {"Docs:Old:B", 1500},  {"Keep", 9000},
    };
    uint32_t seed = 1;
    for (const auto& [name, size] : files) {
      start.items[name] = FileState(PatternBytes(size, seed++));
      EXPECT_EQ(WriteMacFile(volume, name, start.items[name].bytes), FileResult::kOk);
    }
  }
  start.image = ReadFileBytes(path);
  return start;
}

// Reports the items an operation has finished: they must survive any later crash.
using Reporter = std::function<void(const std::string& path)>;

struct CrashCase {
  const char* what;
  std::vector<Change> changes;
  std::function<void(MountedVolume&, const Reporter&)> run;
  // Damage done to the start volume first; a crash may leave it, to be repaired.
  std::function<void(HfsImageEditor&)> damage{};
};

// What kills and crashes left on a volume before journals: wrong counts, a wrong valence,
// a bitmap bit clear for a block a file uses and one set for a block nothing uses.
void DamageAsAnOldCrash(HfsImageEditor& e) {
  uint8_t* mdb = e.Mdb();
  PutU32(mdb + mdb::kFilCnt, GetU32(mdb + mdb::kFilCnt) + 3);
  uint8_t* docs = e.FindCatalogRecord(kRootFolderId, "Docs").Data();
  PutU16(docs + catalog::kFolderValence, GetU16(docs + catalog::kFolderValence) + 1);
  uint8_t* header = e.TreeNode(btree::kCatalogTree, 0);
  PutU32(header + btree::kNRecsTotal, GetU32(header + btree::kNRecsTotal) + 2);
  uint8_t* bitmap = e.Block(GetU16(mdb + mdb::kVBMSt));
  bitmap[0] &= 0x7F;  // block 0 holds the extents tree
  const uint32_t last = GetU16(mdb + mdb::kNmAlBlks) - 1u;
  bitmap[last / 8] |= static_cast<uint8_t>(0x80 >> (last % 8));
}

// check --repair as the command runs it: the check, the plan, the repair, one commit.
void Repair(MountedVolume& volume, VolumeDevice& device) {
  const RepairPlan plan = PlanRepair(VerifyVolume(device));
  ASSERT_FALSE(plan.Refused()) << "a crash left damage no repair can set right";
  ASSERT_FALSE(plan.repairs.empty());
  ASSERT_EQ(volume.PrepareForRepair(), WriteReadiness::kReady);
  std::vector<std::string> done;
  ASSERT_EQ(RepairVolume(volume, plan, done), RepairStatus::kRepaired);
}

// A copy target that reports the files it created once they were settled on the disk.
class ReportingTarget : public VolumeCopyTarget {
 public:
  ReportingTarget(MountedVolume& volume, std::string folder, Reporter report)
      : VolumeCopyTarget(volume), folder_(std::move(folder)), report_(std::move(report)) {}
  FileResult CreateFile(uint32_t parentId, std::string_view name,
                        const MacFileFacts& facts) override {
    const FileResult created = VolumeCopyTarget::CreateFile(parentId, name, facts);
    if (created == FileResult::kOk && !name.starts_with("Tessaport part")) {
      unsettled_.emplace_back(name);
    }
    return created;
  }
  // The swap that gives a replacing file its name.
  FileResult RenameItem(uint32_t parentId, std::string_view from, std::string_view to) override {
    const FileResult renamed = VolumeCopyTarget::RenameItem(parentId, from, to);
    if (renamed == FileResult::kOk && from.starts_with("Tessaport part"))
      unsettled_.emplace_back(to);
    return renamed;
  }
  FileResult Settle() override {
    const FileResult settled = VolumeCopyTarget::Settle();
    if (settled == FileResult::kOk) {
      for (const std::string& name : unsettled_) report_(folder_ + name);
    }
    unsettled_.clear();
    return settled;
  }

 private:
  std::string folder_;
  Reporter report_;
  std::vector<std::string> unsettled_;
};

// Copies PC files (name, bytes) into the Macintosh folder through the copy engine.
void PutFiles(MountedVolume& volume, const Reporter& report, const TempDir& pc,
              const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
              const std::string& macFolder) {
  ListModel list;
  list.AddPathRow(pc.Path().string());
  for (const auto& [name, bytes] : files) {
    WriteFileBytes(pc.File(name), bytes);
    list.AddRow(RowKind::kFile, name);
    list.Select(list.RowCount() - 1);
  }
  ScriptedShell shell;
  ShellCopyReport copyReport(shell);
  ReportingTarget target(volume, macFolder.empty() ? "" : macFolder + ":", report);
  const uint32_t folderId = macFolder.empty() ? kRootFolderId : volume.FolderIdOfPath(macFolder);
  const CopyToMacRequest request{PcSelectionOf(list), folderId,
                                 {Translation::kManual, TranslationType::kDataFork}, {}};
  const CopyOutcome outcome = CopyPcItemsToMac(request, target, copyReport);
  EXPECT_EQ(outcome.failures, 0u);
}

// Deletes a folder's contents deepest first, then the folder, each item its own commit,
// reporting each.
void DeleteTree(MountedVolume& volume, const Reporter& report, const std::string& path) {
  std::vector<CatalogEntry> entries;
  ASSERT_EQ(volume.ReadFolder(volume.FolderIdOfPath(path + ":"), entries), FileResult::kOk);
  for (const CatalogEntry& entry : entries) {
    const std::string child = path + ":" + entry.name;
    if (entry.IsFolder()) {
      DeleteTree(volume, report, child);
    } else {
      ASSERT_EQ(volume.DeleteMacFile(child), FileResult::kOk);
      report(child);
    }
  }
  ASSERT_EQ(volume.DeleteMacFolder(path), FileResult::kOk);
  report(path);
}

std::vector<CrashCase> Cases(const StartVolume& start, const TempDir& pc) {
  const auto& items = start.items;
  const std::vector<uint8_t> newSmall = PatternBytes(1200, 101);
  const std::vector<uint8_t> newLarge = PatternBytes(30000, 102);
  const std::vector<uint8_t> newLetter = PatternBytes(5000, 103);
  const std::vector<uint8_t> newReadme = PatternBytes(200, 104);
  return {
      {"put new files",
       {{"Docs:Note", kAbsentState, FileState(newSmall)},
        {"Docs:Photo", kAbsentState, FileState(newLarge)}},
       [=, &pc](MountedVolume& volume, const Reporter& report) {
         PutFiles(volume, report, pc, {{"Note", newSmall}, {"Photo", newLarge}}, "Docs");
       }},
      {"put replacing files",
       {{"Docs:Letter", items.at("Docs:Letter"), FileState(newLetter)},
        {"Readme", items.at("Readme"), FileState(newReadme)}},
       [=, &pc](MountedVolume& volume, const Reporter& report) {
         PutFiles(volume, report, pc, {{"Letter", newLetter}}, "Docs");
         PutFiles(volume, report, pc, {{"Readme", newReadme}}, "");
       }},
      {"rm -r",
       {{"Docs", kFolderState, kAbsentState},
        {"Docs:Letter", items.at("Docs:Letter"), kAbsentState},
        {"Docs:Big", items.at("Docs:Big"), kAbsentState},
        {"Docs:Old", kFolderState, kAbsentState},
        {"Docs:Old:A", items.at("Docs:Old:A"), kAbsentState},
        {"Docs:Old:B", items.at("Docs:Old:B"), kAbsentState}},
       [](MountedVolume& volume, const Reporter& report) { DeleteTree(volume, report, "Docs"); }},
      {"mv",
       {{"Keep", items.at("Keep"), kAbsentState},
        {"Empty:Kept", kAbsentState, items.at("Keep")},
        {"Docs:Old", kFolderState, kAbsentState},
        {"Archive", kAbsentState, kFolderState},
        {"Docs:Old:A", items.at("Docs:Old:A"), kAbsentState},
        {"Archive:A", kAbsentState, items.at("Docs:Old:A")},
        {"Docs:Old:B", items.at("Docs:Old:B"), kAbsentState},
        {"Archive:B", kAbsentState, items.at("Docs:Old:B")}},
       [](MountedVolume& volume, const Reporter& report) {
         ASSERT_EQ(volume.RenameMacItem("Keep", "Empty:Kept"), FileResult::kOk);
         report("Keep");
         report("Empty:Kept");
         ASSERT_EQ(volume.RenameMacItem("Docs:Old", "Archive"), FileResult::kOk);
         for (const char* path :
              {"Docs:Old", "Archive", "Docs:Old:A", "Archive:A", "Docs:Old:B", "Archive:B"}) {
           report(path);
         }
       }},
      {"mkdir",
       {{"New", kAbsentState, kFolderState}, {"Docs:Inner", kAbsentState, kFolderState}},
       [](MountedVolume& volume, const Reporter& report) {
         ASSERT_EQ(volume.CreateMacFolder("New"), FileResult::kOk);
         report("New");
         ASSERT_EQ(volume.CreateMacFolder("Docs:Inner"), FileResult::kOk);
         report("Docs:Inner");
       }},
      {"check --repair",
       {},
       [](MountedVolume& volume, const Reporter&) { Repair(volume, volume.Device()); },
       DamageAsAnOldCrash},
  };
}

// The drive and the journal as a crash after the first `count` events leaves them. With
// `loseUnflushed`, the drive writes after the last flush are lost. With `tornJournal`, the
// next event is a journal store of which only the first half was written.
struct CrashedState {
  std::vector<uint8_t> image;
  std::vector<uint8_t> journal;
};

CrashedState Crash(const std::vector<uint8_t>& image, const std::vector<Event>& events,
                   size_t count, bool loseUnflushed, bool tornJournal) {
  size_t lastFlush = 0;
  for (size_t i = 0; i < count; ++i) {
    if (events[i].kind == Event::kFlush) lastFlush = i + 1;
  }
  CrashedState state{image, {}};
  for (size_t i = 0; i < count; ++i) {
    const Event& event = events[i];
    switch (event.kind) {
      case Event::kWrite:
        if (!loseUnflushed || i < lastFlush) {
          std::copy(event.bytes.begin(), event.bytes.end(),
                    state.image.begin() + size_t{event.sector} * 512);
        }
        break;
      case Event::kJournalStore:
        state.journal = event.bytes;
        break;
      case Event::kJournalClear:
        state.journal.clear();
        break;
      case Event::kFlush:
        break;
    }
  }
  if (tornJournal) {
    const std::vector<uint8_t>& next = events[count].bytes;
    state.journal.assign(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(next.size() / 2));
  }
  return state;
}

// Mounts the crashed state (settling its journal) and checks it. `done` holds the paths
// reported done before the crash. Counts in `repaired` a state that needed the repair.
void ExpectSound(const CrashedState& state, const StartVolume& start, const CrashCase& test,
                 const std::set<std::string>& done, size_t& repaired) {
  DiskContext disks;
  auto drive = std::make_shared<MemoryDrive>(512, static_cast<uint32_t>(state.image.size() / 512));
  drive->data = state.image;
  disks.units.Attach(512, 512, drive);
  VolumeDevice device(disks);
  ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
  MemoryJournalStore journal;
  journal.bytes = state.journal;
  MountedVolume volume(device);
  volume.UseJournal(&journal);
  ASSERT_EQ(volume.MountVolume(), MountResult::kOk);
  EXPECT_TRUE(journal.bytes.empty()) << "the journal was settled";

  std::map<std::string, const Change*> changed;
  for (const Change& change : test.changes) changed[change.path] = &change;
  for (const auto& [path, before] : start.items) {
    if (changed.count(path) == 0) {
      EXPECT_EQ(StateOf(volume, path), before) << path;
    }
  }
  for (const Change& change : test.changes) {
    const ItemState now = StateOf(volume, change.path);
    if (done.count(change.path) != 0) {
      EXPECT_EQ(now, change.after) << change.path << " was reported done";
    } else {
      EXPECT_TRUE(now == change.before || now == change.after) << change.path;
    }
  }
  // A crash leaves the volume marked as in use, as a Macintosh finds it after one; apart
  // from that note it must be sound, or, for the repair, still hold only what it repairs.
  const VerifyResult verdict = VerifyVolume(device);
  const bool damaged = std::any_of(verdict.findings.begin(), verdict.findings.end(),
                                   [](const VerifyFinding& finding) {
                                     return finding.problem != VerifyProblem::kNotCleanlyUnmounted;
                                   });
  if (damaged && test.damage) {
    ++repaired;
    Repair(volume, device);
    for (const auto& [path, before] : start.items) EXPECT_EQ(StateOf(volume, path), before) << path;
  } else {
    for (const VerifyFinding& finding : verdict.findings) {
      EXPECT_EQ(finding.problem, VerifyProblem::kNotCleanlyUnmounted) << finding.text;
    }
  }
  // The mark stays until a session changes the volume (so that no reader hides a crash);
  // the end of one that does marks it cleanly unmounted again.
  ASSERT_EQ(volume.CreateMacFolder("After the crash"), FileResult::kOk);
  volume.UnmountVolume();
  const VerifyResult settled = VerifyVolume(device);
  EXPECT_TRUE(settled.Clean()) << Describe(settled);
}

TEST(CrashAtEveryWrite, EveryOperationIsWholeOrAbsent) {
  TempDir dir;
  TempDir pc;
  StartVolume start = MakeStartVolume(dir);
  const std::vector<uint8_t> sound = start.image;
  for (const CrashCase& test : Cases(start, pc)) {
    start.image = sound;
    if (test.damage) {
      const std::string damaged = dir.File("damaged.img");
      WriteFileBytes(damaged, sound);
      HfsImageEditor editor(damaged);
      test.damage(editor);
      editor.Save();
      start.image = ReadFileBytes(damaged);
    }
    Recording recording;
    std::map<std::string, size_t> reportedAt;  // path -> events before the report
    {
      DiskContext disks;
      auto drive = std::make_shared<RecordingDrive>(start.image, recording);
      disks.units.Attach(512, 512, drive);
      VolumeDevice device(disks);
      ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
      RecordingJournal journal(recording);
      MountedVolume volume(device);
      volume.UseJournal(&journal);
      ASSERT_EQ(volume.MountVolume(), MountResult::kOk);
      test.run(volume,
               [&](const std::string& path) { reportedAt.emplace(path, recording.events.size()); });
      volume.UnmountVolume();
      ASSERT_TRUE(journal.bytes.empty()) << test.what;
    }
    const std::vector<Event>& events = recording.events;
    size_t repaired = 0;
    size_t stores = 0;
    for (const Event& event : events) stores += event.kind == Event::kJournalStore;
    ASSERT_GE(stores, 2u) << test.what;
    for (size_t count = 0; count <= events.size(); ++count) {
      std::set<std::string> done;
      for (const auto& [path, at] : reportedAt) {
        if (at <= count) done.insert(path);
      }
      for (const bool loseUnflushed : {false, true}) {
        SCOPED_TRACE(std::string(test.what) + ": crash after " + std::to_string(count) + " of " +
                     std::to_string(events.size()) + " events" +
                     (loseUnflushed ? ", unflushed writes lost" : ""));
        ExpectSound(Crash(start.image, events, count, loseUnflushed, false), start, test, done,
                    repaired);
        if (count < events.size() && events[count].kind == Event::kJournalStore) {
          SCOPED_TRACE("the journal write torn");
          ExpectSound(Crash(start.image, events, count, loseUnflushed, true), start, test, done,
                      repaired);
        }
      }
      if (::testing::Test::HasFailure()) return;  // one crash point's findings are enough
    }
    // The damage was there to repair until the repair's commit.
    if (test.damage) {
      EXPECT_GT(repaired, 0u) << test.what;
    }
  }
}

}  // namespace
}  // namespace tessaport::testing
