/*
 * Finds, reads, writes and removes the redo journal file of an image or drive. ForImage and
 * ForDevice choose the path to write and any other paths to search. Load reads the first of those
 * paths that exists. Store opens the written path on first use and overwrites the file from offset
 * 0. Clear closes the file and deletes it at every path. The open descriptor fd_ and its known
 * size length_ are shared by Store and Clear, and the destructor closes fd_.
 */
#include "disk/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "disk/crc32.h"

namespace tessaport {

namespace {

// Appended to an image's path for the journal beside it, and to every state-folder name.
constexpr const char* kSuffix = ".tessaport-journal";
// A journal larger than this is not one we wrote: only this much of it is read, which
// makes it fail its length check.
constexpr size_t kMaxJournalBytes = size_t{1} << 30;
// State-folder names longer than this keep their end and a checksum of the whole path.
constexpr size_t kMaxNameLength = 200;

// "disk.img" gives ".", "/disk.img" gives "/", and "/a/b.img" gives "/a".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string AbsolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath resolves links and dots only when the file exists; otherwise a relative path is
  // joined to the working directory without normalising, and that string is what StateJournalName
  // escapes.
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

// Makes a folder and the folders above it (private: journals hold a disk's metadata).
bool MakeFolders(const std::string& folder) {
  if (folder.empty() || folder == "/" || folder == ".") return true;
  struct stat info {};
  // An existing path that is not a folder fails; otherwise the recursion makes the parent folders
  // first.
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (!MakeFolders(FolderOf(folder))) return false;
  // EEXIST is accepted because another process may create the folder between the stat and the
  // mkdir.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

Status StatusOfError(int error) {
  // Permission and read-only errors report a write-protected disk; every other error reports a
  // media error.
  return error == EACCES || error == EROFS || error == EPERM ? kBiosWriteProtected
                                                             : kBiosMediaError;
}

// Reads at most kMaxJournalBytes + 1 bytes of a file; false when it does not exist.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, Status& status) {
  bytes.clear();
  status = kStatusOk;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file counts as absent, so Load tries the next path; any other open failure counts
    // as found, with a media error.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    status = kBiosMediaError;
    return true;
  }
  uint8_t chunk[1 << 16];
  // Reading stops once more than kMaxJournalBytes have arrived, so an oversized file is cut short
  // and fails its length check.
  while (bytes.size() <= kMaxJournalBytes) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) status = kBiosMediaError;
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return true;
}

}  // namespace

std::string StateFolderFromEnvironment() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored in favour of HOME.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/tessaport";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/tessaport";
  return {};
}

std::string StateJournalName(const std::string& path) {
  std::string name;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    // Example: "/a b" becomes "%2Fa%20b", so a '/' cannot create subfolders and distinct paths
    // keep distinct names.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-') {
      name += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", u);
      name += escaped;
    }
  }
  // A shortened name is 8 hex digits, a '-', and the last 191 escaped characters: 200 characters
  // before the suffix.
  if (name.size() > kMaxNameLength) {
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08X",
                  Crc32(reinterpret_cast<const uint8_t*>(path.data()), path.size()));
    name = std::string(sum) + "-" + name.substr(name.size() - (kMaxNameLength - 9));
  }
  return name + kSuffix;
}

std::unique_ptr<JournalFile> JournalFile::ForImage(const std::string& imagePath,
                                                   const std::string& stateFolder) {
  const std::string beside = imagePath + kSuffix;
  const std::string inState = stateFolder.empty()
                                  ? std::string()
                                  : stateFolder + "/" + StateJournalName(AbsolutePath(imagePath));
  // Example: an image in an unwritable folder, with a state folder set, is journaled in the state
  // folder, and an older journal beside the image is still read.
  const bool besideWritable = ::access(FolderOf(imagePath).c_str(), W_OK) == 0;
  if (besideWritable || inState.empty()) {
    std::vector<std::string> elsewhere;
    if (!inState.empty()) elsewhere.push_back(inState);
    return std::unique_ptr<JournalFile>(new JournalFile(beside, elsewhere));
  }
  return std::unique_ptr<JournalFile>(new JournalFile(inState, {beside}));
}

std::unique_ptr<JournalFile> JournalFile::ForDevice(const std::string& devicePath,
                                                    const std::string& stateFolder) {
  // Without a state folder a drive has no journal, and null is returned.
  if (stateFolder.empty()) return nullptr;
  return std::unique_ptr<JournalFile>(
      new JournalFile(stateFolder + "/" + StateJournalName(AbsolutePath(devicePath)), {}));
}

JournalFile::~JournalFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status JournalFile::Load(std::vector<uint8_t>& bytes) {
  Status status = kStatusOk;
  // The first path that exists decides the result, even when reading it failed.
  if (ReadWhole(path_, bytes, status)) return status;
  for (const std::string& other : elsewhere_) {
    if (ReadWhole(other, bytes, status)) return status;
  }
  // No journal at any path is an empty journal, not an error.
  bytes.clear();
  return kStatusOk;
}

Status JournalFile::OpenForWriting() {
  if (fd_ >= 0) return kStatusOk;
  const std::string folder = FolderOf(path_);
  if (!MakeFolders(folder)) return StatusOfError(errno);
  bool created = false;
  // O_EXCL tells a new file from an existing one, so the folder is synced only when a name was
  // added to it.
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    created = true;
  } else if (errno == EEXIST) {
    fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  }
  if (fd < 0) return StatusOfError(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const Status status = StatusOfError(errno);
    ::close(fd);
    return status;
  }
  fd_ = fd;
  // Records the current size, so Store knows whether a later, shorter journal must truncate the
  // file.
  length_ = static_cast<uint64_t>(info.st_size);
  // A new file's name must survive a power cut as well as its bytes.
  if (created) SyncFolder(folder);
  return kStatusOk;
}

Status JournalFile::Store(std::span<const uint8_t> bytes) {
  const Status opened = OpenForWriting();
  if (opened != kStatusOk) return opened;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return StatusOfError(errno);
    done += static_cast<size_t>(put);
    length_ = std::max<uint64_t>(length_, done);
  }
  // Only a shorter journal needs the file cut: a longer one grew it as it was written.
  if (length_ > bytes.size() && ::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) {
    return StatusOfError(errno);
  }
  length_ = bytes.size();
  // The data must reach the disk before Store reports success.
  if (::fdatasync(fd_) != 0) return kBiosMediaError;
  return kStatusOk;
}

Status JournalFile::Clear() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // A journal left in the other place is removed too: one that stayed would be replayed
  // over later changes.
  Status status = kStatusOk;
  std::vector<const std::string*> paths = {&path_};
  for (const std::string& other : elsewhere_) paths.push_back(&other);
  for (const std::string* path : paths) {
    // A path that is already gone is fine; when several unlinks fail, the last error is returned.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
      status = StatusOfError(errno);
    }
  }
  return status;
}

bool JournalFile::Writable() const {
  if (fd_ >= 0) return true;
  const std::string folder = FolderOf(path_);
  struct stat info {};
  // A missing folder counts as writable, since OpenForWriting creates it.
  if (::stat(folder.c_str(), &info) != 0) return errno == ENOENT;  // made on the first write
  return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace tessaport
