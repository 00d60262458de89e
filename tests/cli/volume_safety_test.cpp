// What keeps a user's only copy safe: read commands never write, a damaged or cut-short
// volume refuses every change, one writer holds an image at a time, locked files stay as
// they are unless forced, and Ctrl-C cancels a copy cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "disk/big_endian.h"
#include "fixtures/cli_runner.h"
#include "fixtures/file_writer.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/subprocess.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"
#include "hfs/mdb_layout.h"

namespace tessaport::testing {
namespace {

constexpr const char* kDamaged = "The volume is damaged: run tessaport-cli check";
constexpr const char* kInUse = "the image is in use by another program";
constexpr const char* kLocked = "The file is locked";

// The bytes and the modification time of an image: what a command that does not write
// leaves exactly as it found.
struct ImageState {
  std::vector<uint8_t> bytes;
  int64_t mtimeSeconds = 0;
  int64_t mtimeNanoseconds = 0;
  bool operator==(const ImageState&) const = default;
};

ImageState StateOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return {ReadFileBytes(path), info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void ExpectClean(const std::string& image) {
  const VerifyResult result = CheckImage(image);
  EXPECT_TRUE(result.Clean()) << Describe(result);
}

// A copy of the rich volume in `dir`, and a PC file to put.
struct Fixture {
  TempDir dir;
  std::string image = CopyOfVolume(dir, RichVolumePath());
  std::string pcFile = [this] {
    const std::string path = dir.File("new.txt");
    WriteFileBytes(path, PatternBytes(3000, 5));
    return path;
  }();
};

// The volume as a crash leaves it: not cleanly unmounted.
void MarkAsCrashed(const std::string& image) {
  HfsImageEditor editor(image);
  PutU16(editor.Mdb() + mdb::kAtrb,
         static_cast<uint16_t>(GetU16(editor.Mdb() + mdb::kAtrb) & ~mdb::kAttrUnmounted));
  editor.Save();
}

TEST(VolumeSafety, ReadCommandsLeaveTheImageAsItWas) {
  Fixture f;
  // A read must not hide the mark of a crash by marking the volume clean.
  MarkAsCrashed(f.image);
  const std::string pcFolder = f.dir.File("out");
  std::filesystem::create_directory(pcFolder);
  const std::vector<std::vector<std::string>> commands = {
      {"scan", f.image},
      {"info", f.image},
      {"ls", "-l", "-R", f.image},
      {"cat", f.image, "Docs:note"},
      {"cat", "--rsrc", f.image, "Both Forks"},
      {"rsrc", f.image, "Both Forks"},
      {"check", f.image},
      {"get", "-t", "data", "-r", f.image, "Docs", pcFolder},
  };
  const ImageState before = StateOf(f.image);
  for (const std::vector<std::string>& command : commands) {
    const CliRun run = RunCliWith(command);
    EXPECT_NE(run.exitCode, 2) << command[0] << ": " << run.err;
    EXPECT_TRUE(StateOf(f.image) == before) << command[0] << " changed the image";
  }
  EXPECT_EQ(ReadFileBytes(pcFolder + "/Docs/note"), PatternBytes(3000, 11));
}

// Damage of the kinds a write would build on, each made on a cleanly unmounted volume.
struct Damage {
  const char* name;
  std::function<void(HfsImageEditor&)> make;
};

const Damage kDamages[] = {
    {"catalog map bits cleared",
     [](HfsImageEditor& editor) {
       // The header node's map record: only the header node left marked in use.
       uint8_t* header = editor.TreeNode(0, 0);
       const uint16_t mapOffset = GetU16(header + 512 - 2 * 3);
       header[mapOffset] = 0x80;
       std::fill(header + mapOffset + 1, header + mapOffset + 64, 0);
     }},
    {"bitmap bits cleared",
     [](HfsImageEditor& editor) {
       uint8_t* bitmap = editor.Block(GetU16(editor.Mdb() + mdb::kVBMSt));
       std::fill(bitmap, bitmap + 64, 0);
     }},
    {"an extent moved onto another file's blocks",
     [](HfsImageEditor& editor) {
       const uint8_t* other = editor.FindCatalogRecord(kRootFolderId, "Both Forks").Data();
       uint8_t* moved = editor.FindCatalogRecord(kRootFolderId, "Read Me").Data();
       PutU16(moved + catalog::kDataExtents, GetU16(other + catalog::kDataExtents));
     }},
    {"a node with a bad key",
     [](HfsImageEditor& editor) {
       // A parent ID far past every other: the leaf's keys fall out of order.
       uint8_t* key = editor.FindCatalogRecord(kRootFolderId, "hello").Bytes();
       PutU32(key + 2, 0x7FFFFFF0);
     }},
};

TEST(VolumeSafety, EveryWriteCommandRefusesADamagedVolume) {
  for (const Damage& damage : kDamages) {
    Fixture f;
    {
      HfsImageEditor editor(f.image);
      damage.make(editor);
      editor.Save();
    }
    const std::vector<std::vector<std::string>> commands = {
        {"mkdir", f.image, "New Folder"},
        {"put", f.image, f.pcFile},
        {"rm", f.image, "Docs:note"},
        {"mv", f.image, "Docs:note", "renamed"},
        {"settype", f.image, "Read Me", "--type", "TEXT"},
    };
    const std::vector<uint8_t> before = ReadFileBytes(f.image);
    for (const std::vector<std::string>& command : commands) {
      const CliRun run = RunCliWith(command);
      EXPECT_EQ(run.exitCode, 1) << damage.name << ", " << command[0];
      EXPECT_TRUE(Has(run.err, kDamaged)) << damage.name << ", " << command[0] << ": " << run.err;
      EXPECT_EQ(ReadFileBytes(f.image), before) << damage.name << ", " << command[0];
    }
  }
}

TEST(VolumeSafety, ACrashedButSoundVolumeIsWrittenAndMarkedCleanAgain) {
  Fixture f;
  MarkAsCrashed(f.image);
  // Nothing to change: nothing is written, and the mark of the crash stays.
  const std::vector<uint8_t> before = ReadFileBytes(f.image);
  EXPECT_EQ(RunCliWith({"rm", f.image, "no such file"}).exitCode, 1);
  EXPECT_EQ(ReadFileBytes(f.image), before);
  // A change after the check passed ends with the volume cleanly unmounted.
  EXPECT_EQ(RunCliWith({"mkdir", f.image, "After"}).exitCode, 0);
  HfsImageEditor editor(f.image);
  EXPECT_NE(GetU16(editor.Mdb() + mdb::kAtrb) & mdb::kAttrUnmounted, 0);
  ExpectClean(f.image);
}

TEST(VolumeSafety, ACutShortImageOpensReadOnlyWithAWarning) {
  Fixture f;
  const std::string image = f.dir.File("cut.img");
  std::vector<uint8_t> bytes = ReadFileBytes(f.image);
  // Half and one block: no floppy size.
  bytes.resize(bytes.size() / 2 + 512);
  WriteFileBytes(image, bytes);
  HfsImageEditor editor(image);
  const uint64_t needed = GetU16(editor.Mdb() + mdb::kAlBlSt) +
                          uint64_t{GetU16(editor.Mdb() + mdb::kNmAlBlks)} *
                              (GetU32(editor.Mdb() + mdb::kAlBlkSiz) / 512) +
                          2;
  const uint64_t missing = (needed - bytes.size() / 512) * 512;
  const CliRun listed = RunCliWith({"ls", image});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_TRUE(Has(listed.err, "'" + image + "' is cut short: its volume reaches ") &&
              Has(listed.err, "(" + std::to_string(missing) + " bytes) past the end of the image"))
      << listed.err;
  const CliRun made = RunCliWith({"mkdir", image, "New Folder"});
  EXPECT_EQ(made.exitCode, 1);
  EXPECT_TRUE(Has(made.err, "cut short")) << made.err;
  EXPECT_EQ(ReadFileBytes(image), bytes);
}

// Holds a lock on the image through a file description of its own, as another program
// would.
class OtherProgramLock {
 public:
  OtherProgramLock(const std::string& path, int operation) : fd_(::open(path.c_str(), O_RDWR)) {
    EXPECT_EQ(::flock(fd_, operation | LOCK_NB), 0);
  }
  ~OtherProgramLock() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// True while a process waits for a flock on the file (a "->" line of /proc/locks).
bool SomeoneWaitsFor(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (Has(line, "->") && Has(line, inode)) return true;
  }
  return false;
}

TEST(VolumeSafety, OneWriterAtATime) {
  Fixture f;
  const std::vector<uint8_t> before = ReadFileBytes(f.image);
  {
    OtherProgramLock writer(f.image, LOCK_EX);
    const CliRun second = RunCliWith({"mkdir", f.image, "Second"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(Has(second.err, kInUse)) << second.err;
    // A reader does not see a volume in the middle of a change either.
    const CliRun reader = RunCliWith({"ls", f.image});
    EXPECT_EQ(reader.exitCode, 1);
    EXPECT_TRUE(Has(reader.err, kInUse)) << reader.err;
    // Another process is named by its command and ID.
    const ProcessResult named = RunProcess({TESSAPORT_CLI_PATH, "mkdir", f.image, "Second"});
    EXPECT_EQ(named.exitCode, 1);
    const std::string self = ", process " + std::to_string(::getpid()) + ")";
    EXPECT_TRUE(Has(named.err, kInUse) && Has(named.err, self)) << named.err;
  }
  EXPECT_EQ(ReadFileBytes(f.image), before);
  {
    // Readers share: a writer waits for them with --wait, and goes on when they let go.
    OtherProgramLock reader(f.image, LOCK_SH);
    CliRun waited{};
    std::thread writer([&] { waited = RunCliWith({"mkdir", "--wait", f.image, "Waited"}); });
    while (!SomeoneWaitsFor(f.image)) std::this_thread::yield();
    reader.Release();
    writer.join();
    EXPECT_EQ(waited.exitCode, 0) << waited.err;
  }
  EXPECT_EQ(RunCliWith({"ls", f.image, "Waited"}).exitCode, 0);
}

TEST(VolumeSafety, TwoWritersAtOnceLoseNothing) {
  Fixture f;
  ASSERT_EQ(RunCliWith({"newimage", "--force", f.image, "8M"}).exitCode, 0);
  ASSERT_EQ(RunCliWith({"format", f.image, "Two"}).exitCode, 0);
  for (const char* folder : {"one", "two"}) {
    const std::string path = f.dir.File(folder);
    std::filesystem::create_directory(path);
    for (int i = 0; i < 300; ++i) {
      WriteFileBytes(path + "/f" + std::to_string(i), PatternBytes(size_t(i) * 7, i));
    }
  }
  ProcessResult results[2];
  std::thread first([&] {
    results[0] = RunProcess(
        {TESSAPORT_CLI_PATH, "put", "--wait", "-t", "data", "-r", f.image, f.dir.File("one")});
  });
  std::thread second([&] {
    results[1] = RunProcess(
        {TESSAPORT_CLI_PATH, "put", "--wait", "-t", "data", "-r", f.image, f.dir.File("two")});
  });
  first.join();
  second.join();
  EXPECT_EQ(results[0].exitCode, 0) << results[0].err;
  EXPECT_EQ(results[1].exitCode, 0) << results[1].err;
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(f.image);
  ASSERT_TRUE(oracle);
  for (const char* folder : {"one", "two"}) {
    const std::optional<std::vector<HlsEntry>> entries = oracle->List(folder);
    ASSERT_TRUE(entries) << folder;
    EXPECT_EQ(entries->size(), 300u) << folder;
    const std::optional<std::vector<uint8_t>> last = oracle->ReadData(std::string(folder) + ":f299");
    EXPECT_EQ(last, PatternBytes(299 * 7, 299)) << folder;
  }
  oracle.reset();
  ExpectClean(f.image);
}

TEST(VolumeSafety, LockedFilesAreChangedOnlyWhenForced) {
  Fixture f;
  {
    HfsImageEditor editor(f.image);
    for (const char* name : {"Read Me", "hello"}) {
      editor.FindCatalogRecord(kRootFolderId, name).Data()[catalog::kFileFlags] |=
          catalog::kFileLockedFlag;
    }
    editor.Save();
  }
  {
    // hfsutils sees the same lock (hattrib +l sets this bit, hls -l shows it).
    TempDir elsewhere;
    std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(CopyOfVolume(elsewhere, f.image));
    ASSERT_TRUE(oracle);
    const std::optional<std::vector<HlsEntry>> root = oracle->List("");
    ASSERT_TRUE(root);
    const auto readMe = std::find_if(root->begin(), root->end(),
                                     [](const HlsEntry& e) { return e.name == "Read Me"; });
    ASSERT_NE(readMe, root->end());
    EXPECT_TRUE(readMe->locked);
  }
  const std::string replacement = f.dir.File("Read Me");
  WriteFileBytes(replacement, PatternBytes(50, 3));
  const std::vector<std::vector<std::string>> refused = {
      {"rm", f.image, "Read Me"},
      {"mv", f.image, "Read Me", "Renamed"},
      {"settype", f.image, "Read Me", "--type", "TEXT"},
      {"put", "-t", "data", f.image, replacement},
  };
  const std::vector<uint8_t> before = ReadFileBytes(f.image);
  for (const std::vector<std::string>& command : refused) {
    const CliRun run = RunCliWith(command);
    EXPECT_EQ(run.exitCode, 1) << command[0];
    EXPECT_TRUE(Has(run.err, kLocked)) << command[0] << ": " << run.err;
  }
  EXPECT_EQ(ReadFileBytes(f.image), before);
  // Moving it to another folder under its own name is no rename.
  EXPECT_EQ(RunCliWith({"mv", f.image, "Read Me", "Docs:"}).exitCode, 0);
  EXPECT_EQ(RunCliWith({"mv", f.image, "Docs:Read Me", ":"}).exitCode, 0);
  // --force writes all the same.
  const std::string hello = f.dir.File("hello");
  WriteFileBytes(hello, PatternBytes(70, 4));
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"settype", "--force", f.image, "Read Me", "--type", "TEXT"},
           {"mv", "--force", f.image, "Read Me", "Renamed"},
           {"rm", "--force", f.image, "Renamed"},
           {"put", "--force", "-t", "data", f.image, hello}}) {
    const CliRun run = RunCliWith(command);
    EXPECT_EQ(run.exitCode, 0) << command[0] << ": " << run.err;
  }
  EXPECT_EQ(RunCliWith({"cat", f.image, "Renamed"}).exitCode, 1);
  EXPECT_EQ(RunCliWith({"cat", f.image, "hello"}).out.size(), 70u);
  ExpectClean(f.image);
}

// Starts tessaport-cli, stops it once `started` holds, and sends it SIGINT; answers its
// exit status, or -1 when it ended before it could be interrupted.
int InterruptWhen(const std::vector<std::string>& arguments, const std::function<bool(pid_t)>& started) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    std::string program = TESSAPORT_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (!started(child)) {
    if (::waitpid(child, &status, WNOHANG) == child) return -1;
  }
  ::kill(child, SIGSTOP);
  ::kill(child, SIGINT);
  ::kill(child, SIGCONT);
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// The bytes the process has read so far (/proc/PID/io "rchar").
uint64_t BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("rchar: ", 0) == 0) return std::stoull(line.substr(7));
  }
  return 0;
}

TEST(VolumeSafety, CtrlCCancelsAPutAndKeepsWhatWasCommitted) {
  TempDir dir;
  const std::string image = dir.File("disk.img");
  ASSERT_EQ(RunCliWith({"newimage", image, "60M"}).exitCode, 0);
  ASSERT_EQ(RunCliWith({"format", image, "Cancel"}).exitCode, 0);
  const std::string source = dir.File("source");
  std::filesystem::create_directory(source);
  // Small files first in the walk, then files large enough to be stopped in.
  for (int i = 0; i < 20; ++i) WriteFileBytes(source + "/a" + std::to_string(i), PatternBytes(900, i));
  for (int i = 0; i < 4; ++i) {
    WriteFileBytes(source + "/z" + std::to_string(i), PatternBytes(12 << 20, 100 + i));
  }
  int status = -1;
  for (int attempt = 0; attempt < 5 && status == -1; ++attempt) {
    status = InterruptWhen({"put", "-t", "data", "-r", image, source},
                           [](pid_t pid) { return BytesRead(pid) > (20u << 20); });
    if (status == -1) {
      ASSERT_EQ(RunCliWith({"rm", "-r", image, "source"}).exitCode, 0);
    }
  }
  ASSERT_NE(status, -1) << "the copy always ended before it could be interrupted";
  EXPECT_EQ(status, 130);
  ExpectClean(image);
  // Every file that is there is whole; the first group of small files was committed.
  const CliRun listed = RunCliWith({"ls", image, "source"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::istringstream names(listed.out);
  int whole = 0;
  for (std::string name; std::getline(names, name);) {
    const CliRun got = RunCliWith({"cat", image, "source:" + name});
    EXPECT_TRUE(std::vector<uint8_t>(got.out.begin(), got.out.end()) ==
                ReadFileBytes(source + "/" + name))
        << name;
    ++whole;
  }
  EXPECT_GE(whole, 20);
  EXPECT_LT(whole, 24);
}

TEST(VolumeSafety, CtrlCCancelsAGetAndLeavesNoPartialFile) {
  TempDir dir;
  const std::string image = dir.File("disk.img");
  ASSERT_EQ(RunCliWith({"newimage", image, "60M"}).exitCode, 0);
  ASSERT_EQ(RunCliWith({"format", image, "Cancel"}).exitCode, 0);
  const std::string source = dir.File("big");
  WriteFileBytes(source, PatternBytes(40 << 20, 9));
  ASSERT_EQ(RunCliWith({"put", "-t", "data", image, source}).exitCode, 0);
  const std::string out = dir.File("out");
  int status = -1;
  for (int attempt = 0; attempt < 5 && status == -1; ++attempt) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    status = InterruptWhen({"get", "-t", "data", image, "big", out}, [&](pid_t) {
      std::error_code error;
      const std::filesystem::path part = out + "/.big.tessaport-part";
      return std::filesystem::file_size(part, error) > (1u << 20) && !error;
    });
  }
  ASSERT_NE(status, -1) << "the copy always ended before it could be interrupted";
  EXPECT_EQ(status, 130);
  EXPECT_TRUE(std::filesystem::is_empty(out)) << "a part of the file stayed";
}

}  // namespace
}  // namespace tessaport::testing
