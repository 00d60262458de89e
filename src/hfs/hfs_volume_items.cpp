// The volume interface of an HFS volume: items named by their folder's ID and their name,
// files read and written through objects that own the open MacFile.
#include <algorithm>

#include "hfs/mounted_volume.h"

namespace tessaport {

namespace {

// A name longer than catalog::kMaxNameLength is cut to that length, not refused, so two long names
// that share that prefix name the same catalog item.
MacPathParts PartsOf(uint32_t parentId, std::string_view name) {
  return {std::string(name.substr(0, catalog::kMaxNameLength)), parentId};
}

// Reads one fork of the MacFile owned by an HfsFileReader. It holds only references, so it must
// not outlive that reader, and each call goes to the data or the resource variant by fork_.
class HfsForkReader : public ForkReader {
 public:
  HfsForkReader(MountedVolume& volume, MacFile& file, MacFork fork)
      : volume_(volume), file_(file), fork_(fork) {}
  uint64_t Length() const override {
    // The length is the fork's logical length from the record image. It is not the number of bytes
    // its blocks could hold.
    return fork_ == MacFork::kData ? DataLength(file_) : ResourceLength(file_);
  }
  Result<uint32_t> Read(uint8_t* buffer, uint32_t count) override {
    return fork_ == MacFork::kData ? volume_.ReadDataFork(file_, buffer, count)
                                   : volume_.ReadResourceFork(file_, buffer, count);
  }
  FileResult Seek(uint64_t position) override {
    // Positions past the logical length are refused before the volume is asked. Position is at
    // most a 32-bit length, so the casts below keep its value.
    if (position > Length()) return FileResult::kFailed;
    const auto to = static_cast<int64_t>(position);
    const Result<uint32_t> at = fork_ == MacFork::kData ? volume_.SeekDataFork(file_, to, 0)
                                                        : volume_.SeekResourceFork(file_, to, 0);
    // The seek counts as done only when the position the volume reports equals the one asked for.
    return at == static_cast<uint32_t>(position) ? FileResult::kOk : FileResult::kFailed;
  }

 private:
  MountedVolume& volume_;
  MacFile& file_;
  MacFork fork_;
};

class HfsFileReader : public MacFileReader {
 public:
  explicit HfsFileReader(MountedVolume& volume) : volume_(volume) {}
  // A reader dropped while its file is open closes the file here, and the close's result is
  // discarded.
  ~HfsFileReader() override {
    if (IsOpenMacFile(file_)) static_cast<void>(volume_.CloseMacFile(file_));
  }
  HfsFileReader(const HfsFileReader&) = delete;
  HfsFileReader& operator=(const HfsFileReader&) = delete;

  const CatalogEntry& Entry() const override { return entry_; }
  ForkReader& Fork(MacFork fork) override { return fork == MacFork::kData ? data_ : resource_; }

  // Public so that MountedVolume::OpenFile can fill the file in place and set the entry after
  // construction.
  MacFile file_;
  CatalogEntry entry_;

 private:
  MountedVolume& volume_;
  // Members initialise in declaration order: file_ and volume_ come before data_ and resource_, so
  // the references these take point at members that are already initialised.
  HfsForkReader data_{volume_, file_, MacFork::kData};
  HfsForkReader resource_{volume_, file_, MacFork::kResource};
};

class HfsFileWriter : public MacFileWriter {
 public:
  explicit HfsFileWriter(MountedVolume& volume) : volume_(volume) {}
  ~HfsFileWriter() override {
    // Closing here drops the close's result, so a caller that needs to know whether the buffers
    // and record reached the disk must call Close.
    if (IsOpenMacFile(file_)) static_cast<void>(volume_.CloseMacFile(file_));
  }
  HfsFileWriter(const HfsFileWriter&) = delete;
  HfsFileWriter& operator=(const HfsFileWriter&) = delete;

  FileResult Write(MacFork fork, const uint8_t* data, uint32_t count) override {
    const Result<uint32_t> written = fork == MacFork::kData
                                         ? volume_.WriteDataFork(file_, data, count)
                                         : volume_.WriteResourceFork(file_, data, count);
    // A write that reports success with fewer bytes than asked becomes kFailed. A real failure
    // passes its own result through.
    if (written == count) return FileResult::kOk;
    return written.Ok() ? FileResult::kFailed : written.Failure();
  }
  FileResult Close() override { return volume_.CloseMacFile(file_); }

  // Public so that MountedVolume::CreateFile can open the file in place before handing the writer
  // out.
  MacFile file_;

 private:
  MountedVolume& volume_;
};

class HfsChangeGroup : public ChangeGroup {
 public:
  // The transaction starts when the group is built, so only changes made after BeginChanges fall
  // inside it.
  explicit HfsChangeGroup(MountedVolume& volume) : transaction_(volume) {}
  FileResult Commit() override { return FileResultOf(transaction_.Commit()); }

 private:
  MountedVolume::Transaction transaction_;
};

// The facts given, into the record image of a file open for writing.
void StoreFacts(MacFile& file, const FileFacts& facts) {
  // Only the facts given are stored. Type and creator are written as a pair, so when only one is
  // given, the other is read back from the image and kept.
  if (facts.type || facts.creator) {
    SetFileTypeCreator(file, facts.type.value_or(FileType(file)),
                       facts.creator.value_or(FileCreator(file)));
  }
  if (facts.finderFlags) SetFinderFlags(file, *facts.finderFlags);
  if (facts.fileFlags) SetFileFlags(file, *facts.fileFlags);
  if (facts.created) SetCreatedDate(file, *facts.created);
  if (facts.modified) SetModifiedDate(file, *facts.modified);
}

}  // namespace

FileResult MountedVolume::Flush() {
  return FlushVolume() == Flag::kTrue ? FileResult::kOk : FileResult::kWriteFailed;
}

Result<std::unique_ptr<MacFileReader>> MountedVolume::OpenFile(uint32_t parentId,
                                                               std::string_view name) {
  auto reader = std::make_unique<HfsFileReader>(*this);
  // The reader is built first so that the open fills its own MacFile. If the open fails, the
  // reader is dropped, and its destructor closes only a file tagged open.
  const FileResult opened = OpenMacFile(PartsOf(parentId, name), kOpenRead, reader->file_);
  if (opened != FileResult::kOk) return opened;
  std::optional<CatalogEntry> entry = EntryOfOpenFile(reader->file_);
  // A file whose key does not decode counts as damaged. Returning drops the reader, and its
  // destructor closes the file.
  if (!entry) return FileResult::kDamaged;
  reader->entry_ = std::move(*entry);
  return std::unique_ptr<MacFileReader>(std::move(reader));
}

std::unique_ptr<ChangeGroup> MountedVolume::BeginChanges() {
  return std::make_unique<HfsChangeGroup>(*this);
}

Result<std::unique_ptr<MacFileWriter>> MountedVolume::CreateFile(uint32_t parentId,
                                                                 std::string_view name,
                                                                 const FileFacts& facts) {
  auto writer = std::make_unique<HfsFileWriter>(*this);
  const FileResult opened =
      OpenMacFile(PartsOf(parentId, name), kOpenCreate | kOpenWrite, writer->file_);
  if (opened != FileResult::kOk) return opened;
  // The facts go into the record image only. They reach the catalog when the writer closes the
  // file.
  StoreFacts(writer->file_, facts);
  return std::unique_ptr<MacFileWriter>(std::move(writer));
}

Result<uint32_t> MountedVolume::CreateFolder(uint32_t parentId, std::string_view name) {
  uint32_t id = 0;
  // The new folder's ID is written into id only on success. Otherwise the failure is returned
  // instead.
  const FileResult created = CreateMacFolder(PartsOf(parentId, name), &id);
  if (created != FileResult::kOk) return created;
  return id;
}

FileResult MountedVolume::DeleteFile(uint32_t parentId, std::string_view name, FileLocks locks) {
  return DeleteMacFile(PartsOf(parentId, name), locks);
}

FileResult MountedVolume::DeleteFolder(uint32_t parentId, std::string_view name) {
  return DeleteMacFolder(PartsOf(parentId, name));
}

FileResult MountedVolume::MoveItem(uint32_t parentId, std::string_view name, uint32_t newParentId,
                                   std::string_view newName, FileLocks locks) {
  return RenameMacItem(PartsOf(parentId, name), PartsOf(newParentId, newName), locks);
}

FileResult MountedVolume::SetFileFacts(uint32_t parentId, std::string_view name,
                                       const FileFacts& facts, FileLocks locks) {
  MacFile file;
  // The lock is bypassed only when the caller asks. Write access is needed so that the close
  // stores the changed image.
  const auto ignoreLock = static_cast<uint8_t>(locks == FileLocks::kIgnore ? kOpenIgnoreLock : 0);
  const FileResult opened = OpenMacFile(PartsOf(parentId, name),
                                        static_cast<uint8_t>(kOpenRead | kOpenWrite | ignoreLock), file);
  if (opened != FileResult::kOk) return opened;
  StoreFacts(file, facts);
  // The close is where storing the facts can fail, so its result is the answer.
  return CloseMacFile(file);
}

}  // namespace tessaport
