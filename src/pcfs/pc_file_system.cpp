/*
 * Wraps POSIX calls so that each answers a PcStatus, translating errno right after the call that
 * failed. ListPcFolder opens the folder as a descriptor, describes it with fstat and reads it as a
 * DIR stream. EntryInfo describes each entry: it trusts the entry's own type for kKinds and
 * otherwise asks fstatat, following links. The *At functions work relative to an open folder; the
 * path forms pass AT_FDCWD.
 */
#include "pcfs/pc_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaport {

namespace {

PcStatus LastError() { return PcStatusFromErrno(errno); }

PcItemKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return PcItemKind::kFolder;
  if (S_ISREG(mode)) return PcItemKind::kFile;
  return PcItemKind::kOther;
}

PcItemInfo InfoOfStat(const struct stat& st) {
  PcItemInfo info;
  info.kind = KindOfMode(st.st_mode);
  info.size = static_cast<uint64_t>(st.st_size);
  info.modified = st.st_mtim.tv_sec;
  info.device = st.st_dev;
  info.inode = st.st_ino;
  return info;
}

// What the folder entry itself says of the item.
PcItemInfo InfoOfEntry(const dirent& entry) {
  PcItemInfo info;
  info.kind = entry.d_type == DT_DIR   ? PcItemKind::kFolder
              : entry.d_type == DT_REG ? PcItemKind::kFile
                                       : PcItemKind::kOther;
  info.link = entry.d_type == DT_LNK;
  info.inode = entry.d_ino;
  return info;
}

// The item `name` in the open folder `folderFd`; a link is followed and marked. When the
// system cannot say (a folder that may be read but not searched), the folder entry's own
// type stands in.
PcItemInfo EntryInfo(int folderFd, const dirent& entry, PcDetail detail) {
  // The fast path: for kKinds, a folder or plain file needs no stat. Links, unknown types and the
  // rest fall through to fstatat.
  if (detail == PcDetail::kKinds && (entry.d_type == DT_DIR || entry.d_type == DT_REG)) {
    return InfoOfEntry(entry);
  }
  struct stat st {};
  // When the item cannot be described, the entry's type stands in, as the comment above says.
  if (fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return InfoOfEntry(entry);
  if (!S_ISLNK(st.st_mode)) return InfoOfStat(st);
  PcItemInfo info;
  struct stat target {};
  // For a link that points nowhere this fails, so the kind stays kOther with `link` set.
  if (fstatat(folderFd, entry.d_name, &target, 0) == 0) info = InfoOfStat(target);
  info.link = true;
  return info;
}

// Closes a folder stream when the listing ends, however it ends.
class FolderStream {
 public:
  explicit FolderStream(DIR* dir) : dir_(dir) {}
  ~FolderStream() {
    if (dir_ != nullptr) closedir(dir_);
  }
  FolderStream(const FolderStream&) = delete;
  FolderStream& operator=(const FolderStream&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

}  // namespace

PcFolderListing ListPcFolder(const std::string& path, PcLinks links, PcDetail detail) {
  PcFolderListing listing;
  // O_NOFOLLOW makes opening refuse a link as the last part of the path.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == PcLinks::kNoFollow ? O_NOFOLLOW : 0);
  const int fd = open(path.c_str(), flags);
  if (fd < 0) {
    // O_DIRECTORY and O_NOFOLLOW together answer ENOTDIR for a link on some systems.
    struct stat st {};
    listing.status = links == PcLinks::kNoFollow && lstat(path.c_str(), &st) == 0 &&
                             S_ISLNK(st.st_mode)
                         ? PcStatus::kLink
                         : LastError();
    return listing;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    listing.status = LastError();
    close(fd);
    return listing;
  }
  listing.folder = InfoOfStat(st);
  // fdopendir takes the descriptor on success. On failure the descriptor is still open, so it is
  // closed by hand below.
  FolderStream dir(fdopendir(fd));
  if (dir.get() == nullptr) {
    listing.status = LastError();
    close(fd);
    return listing;
  }
  for (;;) {
    // Reset so that the normal end (errno 0) can be told from a read error.
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      listing.status = LastError();  // errno stays 0 at the normal end
      break;
    }
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    // dirfd stays valid as long as the stream is open.
    listing.entries.push_back({entry->d_name, EntryInfo(dirfd(dir.get()), *entry, detail)});
  }
  return listing;
}

PcStatus GetPcItemInfo(const std::string& path, PcItemInfo& info) {
  return GetPcItemInfoAt(AT_FDCWD, path, info);
}

PcStatus GetPcItemInfoAt(int folderFd, const std::string& name, PcItemInfo& info) {
  struct stat st {};
  if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (!S_ISLNK(st.st_mode)) {
    info = InfoOfStat(st);
    return PcStatus::kOk;
  }
  // Reset so that a link whose target cannot be described reads as kOther and keeps no values from
  // the caller.
  info = PcItemInfo{};
  struct stat target {};
  if (fstatat(folderFd, name.c_str(), &target, 0) == 0) info = InfoOfStat(target);
  info.link = true;
  return PcStatus::kOk;
}

PcStatus CreatePcFolder(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0 ? PcStatus::kOk : LastError();
}

PcStatus RemovePcFolder(const std::string& path) {
  if (rmdir(path.c_str()) == 0) return PcStatus::kOk;
  // Some systems answer EEXIST for a folder that still holds items.
  return errno == EEXIST ? PcStatus::kNotEmpty : LastError();
}

PcStatus DeletePcFile(const std::string& path) { return DeletePcFileAt(AT_FDCWD, path); }

PcStatus DeletePcFileAt(int folderFd, const std::string& name) {
  return unlinkat(folderFd, name.c_str(), 0) == 0 ? PcStatus::kOk : LastError();
}

PcStatus MovePcFile(const std::string& from, const std::string& to, PcReplace replace) {
  return MovePcFileAt(AT_FDCWD, from, to, replace);
}

PcStatus MovePcFileAt(int folderFd, const std::string& from, const std::string& to,
                      PcReplace replace) {
  if (replace == PcReplace::kYes) {
    return renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0 ? PcStatus::kOk
                                                                        : LastError();
  }
  // RENAME_NOREPLACE refuses an existing target in the same call. EINVAL or ENOSYS means the file
  // system or kernel does not offer it.
  if (renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0) {
    return PcStatus::kOk;
  }
  if (errno != EINVAL && errno != ENOSYS) return LastError();
  // A file system that cannot refuse the replacement itself: look first.
  struct stat st {};
  if (fstatat(folderFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return PcStatus::kExists;
  return renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0 ? PcStatus::kOk
                                                                      : LastError();
}

PcStatus CheckPcFileReplaceableAt(int folderFd, const std::string& name, const PcItemInfo& info) {
  if (info.link) return PcStatus::kOk;
  if (info.kind == PcItemKind::kFolder) return PcStatus::kNotAFile;
  // Opening for writing does not truncate. O_NONBLOCK makes a pipe with no reader fail at once
  // instead of blocking, and O_NOFOLLOW refuses a link.
  const int fd =
      openat(folderFd, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LastError();
  close(fd);
  return PcStatus::kOk;
}

std::optional<uint64_t> PcFreeBytes(const std::string& path) {
  struct statvfs fs {};
  if (statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  // f_bavail counts blocks usable without privilege, in units of f_frsize bytes. Example: 1000
  // blocks of 4096 bytes give 4096000.
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace tessaport
