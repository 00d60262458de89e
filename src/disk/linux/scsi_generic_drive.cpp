/*
 * Drives a SCSI generic device with SG_IO requests. Send fills one sg_io_hdr_t for a command
 * block, waits in the ioctl and turns the outcome into a Status. Probe issues READ CAPACITY and
 * INQUIRY through Send and stores the block length. ReadSectors and WriteSectors use that block
 * length to split long transfers into READ(10) or WRITE(10) commands. A probe must have stored a
 * nonzero block length before any sector moves; until then Transfer answers kBiosBadCommand.
 */
#include "disk/linux/scsi_generic_drive.h"

#include <scsi/sg.h>

#include <algorithm>
#include <cerrno>

#include "disk/journal_file.h"
#include "disk/linux/host_drive_names.h"

namespace tessaport {

namespace {
constexpr unsigned kHostTimedOut = 0x03;    // host status DID_TIME_OUT
constexpr unsigned kDriverTimedOut = 0x06;  // driver status DRIVER_TIMEOUT (low nibble)
constexpr size_t kSenseLength = 32;
}  // namespace

ScsiGenericDrive::ScsiGenericDrive(std::unique_ptr<DeviceFile> file, int host, int target,
                                   std::string device)
    : file_(std::move(file)), host_(host), target_(target), device_(std::move(device)) {}

Status ScsiGenericDrive::Send(const ScsiCommand& command, Direction direction, uint8_t* data,
                              uint32_t length, uint32_t* received) const {
  // A local copy, because the request's cmdp takes a non-const pointer to the command bytes.
  ScsiCommand block = command;
  uint8_t sense[kSenseLength] = {};
  sg_io_hdr_t request{};
  request.interface_id = 'S';
  request.dxfer_direction =
      direction == Direction::kFromDevice ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
  request.cmd_len = block.length;
  request.cmdp = block.bytes.data();
  request.mx_sb_len = sizeof sense;
  request.sbp = sense;
  request.dxfer_len = length;
  request.dxferp = data;
  request.timeout = kScsiTimeoutMs;

  const int result = file_->Ioctl(SG_IO, &request);
  // Failures of the ioctl itself come back as a negative errno; a timeout there is told apart from
  // every other failure.
  if (result == -ETIMEDOUT) return kStatusTimeout;
  if (result < 0) return kStatusScsiError;
  // A timed-out command can also be reported in the header after a successful ioctl. Only the low
  // nibble of driver_status is compared, so other bits set in it do not hide the timeout.
  if (request.host_status == kHostTimedOut || (request.driver_status & 0x0F) == kDriverTimedOut) {
    return kStatusTimeout;
  }
  // The masked info field differs from SG_INFO_OK when the device, host or driver reported an
  // error for the command.
  if ((request.info & SG_INFO_OK_MASK) != SG_INFO_OK) return kStatusScsiError;
  // resid counts the bytes that did not move. It is clamped to length so received cannot wrap; for
  // example, length 32 with resid 4 gives received 28.
  const uint32_t resid = request.resid > 0 ? std::min<uint32_t>(request.resid, length) : 0;
  // With no received pointer the caller needs the whole length, so any shortfall is an error.
  if (received != nullptr) {
    *received = length - resid;
  } else if (resid != 0) {
    return kStatusScsiError;
  }
  return kStatusOk;
}

// Returns an empty DriveInfo when the second READ CAPACITY fails. A failed INQUIRY only leaves the
// name "?".
DriveInfo ScsiGenericDrive::Probe() const {
  uint8_t capacity[kReadCapacityLength] = {};
  // The first answer may only report that the medium changed.
  (void)Send(ReadCapacityCommand(), Direction::kFromDevice, capacity, sizeof capacity);
  if (Send(ReadCapacityCommand(), Direction::kFromDevice, capacity, sizeof capacity) != kStatusOk) {
    return {};
  }
  const ScsiCapacity size = ParseReadCapacity(capacity);
  uint8_t inquiry[kInquiryLength] = {};
  uint32_t received = 0;
  const bool answered = Send(InquiryCommand(), Direction::kFromDevice, inquiry, sizeof inquiry,
                             &received) == kStatusOk;
  const std::string text = answered ? InquiryName(inquiry, received) : "?";

  // Stored from a const method through the mutable member; Transfer divides by this value, so
  // sectors can move only after a successful probe.
  blockLength_ = size.blockLength;
  DriveInfo info;
  info.kind = kKindAspiDisk;
  info.name = ScsiDeviceName(host_, target_, text, device_);
  // A flat geometry of one cylinder and one head; totalSectors carries the real size.
  info.cylinders = 1;
  info.heads = 1;
  info.sectorsPerTrack = 65535;
  // A device with more than UINT32_MAX blocks reports UINT32_MAX sectors here, while host.size
  // below keeps the full 64-bit byte count.
  info.totalSectors = static_cast<uint32_t>(std::min<uint64_t>(size.blocks, UINT32_MAX));
  info.bytesPerSector = static_cast<uint16_t>(size.blockLength);
  // A block length that does not fit 16 bits is no sector size the device layer can serve.
  if (size.blockLength > 0xFFFF) info.bytesPerSector = 0;
  info.readOnly = file_->WritesRefused();
  info.host = HostDrive{file_->Path(), text, size.blocks * size.blockLength,
                        file_->WhyReadOnly(), LockTakenOn(*file_)};
  return info;
}

Status ScsiGenericDrive::ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) {
  return Transfer(false, sector, count, buffer);
}

Status ScsiGenericDrive::WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer) {
  // The device file is readied for writing first; its failure is passed up unchanged, and nothing
  // is sent.
  const Status prepared = file_->PrepareWrite();
  if (prepared != kStatusOk) return prepared;
  // SG_IO takes one data pointer for both directions; a write only reads from it.
  return Transfer(true, sector, count, const_cast<uint8_t*>(buffer));
}

// With 512-byte blocks, 65536 / 512 gives 128 blocks per command, so 300 blocks go as 128, 128 and
// 44. A block larger than 64 KiB still goes one per command. The loop stops at the first failing
// command, and the chunks already sent stay transferred.
Status ScsiGenericDrive::Transfer(bool write, uint32_t sector, uint32_t count, uint8_t* buffer) {
  if (blockLength_ == 0) return kBiosBadCommand;
  const uint32_t perCommand = std::max<uint32_t>(1, kScsiMaxTransferBytes / blockLength_);
  while (count > 0) {
    const uint32_t blocks = std::min(count, perCommand);
    const uint32_t length = blocks * blockLength_;
    const Status status =
        Send(TransferCommand(write, sector, static_cast<uint16_t>(blocks)),
             write ? Direction::kToDevice : Direction::kFromDevice, buffer, length);
    if (status != kStatusOk) return status;
    sector += blocks;
    count -= blocks;
    buffer += length;
  }
  return kStatusOk;
}

std::unique_ptr<JournalStore> ScsiGenericDrive::OpenJournal() const {
  return JournalFile::ForDevice(file_->Path(), StateFolderFromEnvironment());
}

}  // namespace tessaport
