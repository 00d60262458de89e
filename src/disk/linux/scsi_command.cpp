/*
 * Builds the SCSI command blocks used on generic SCSI devices and parses their answers: INQUIRY
 * and READ CAPACITY for probing, READ(10) and WRITE(10) for transfers. Multibyte fields are
 * big-endian.
 */
#include "disk/linux/scsi_command.h"

#include <algorithm>
#include <string_view>

#include "disk/big_endian.h"
#include "disk/linux/host_drive_names.h"

namespace tessaport {

namespace {
constexpr size_t kInquiryIdentification = 8;  // vendor (8 bytes), then product (16)
}  // namespace

ScsiCommand InquiryCommand() {
  ScsiCommand command;
  command.length = 6;
  command.bytes[0] = kScsiInquiry;
  // The allocation length byte of a 6-byte command.
  command.bytes[4] = kInquiryLength;
  return command;
}

ScsiCommand ReadCapacityCommand() {
  ScsiCommand command;
  command.length = 10;
  command.bytes[0] = kScsiReadCapacity;
  return command;
}

ScsiCommand TransferCommand(bool write, uint32_t block, uint16_t blocks) {
  ScsiCommand command;
  command.length = 10;
  command.bytes[0] = write ? kScsiWrite10 : kScsiRead10;
  // Block address in bytes 2-5, count in bytes 7-8. The 16-bit count limits one command to 65535
  // blocks.
  PutU32(command.bytes.data() + 2, block);
  PutU16(command.bytes.data() + 7, blocks);
  return command;
}

ScsiCapacity ParseReadCapacity(const uint8_t (&answer)[kReadCapacityLength]) {
  // The answer holds the last block address, hence + 1. Widening first makes a last address of
  // 0xFFFFFFFF give 2^32 blocks instead of wrapping to 0.
  return {uint64_t{GetU32(answer)} + 1, GetU32(answer + 4)};
}

std::string InquiryName(const uint8_t* answer, size_t length) {
  // An answer that stops before the vendor field gives "?". A longer one is cut at kInquiryLength.
  if (length <= kInquiryIdentification) return "?";
  const size_t end = std::min(length, kInquiryLength);
  const std::string_view identification(
      reinterpret_cast<const char*>(answer) + kInquiryIdentification, end - kInquiryIdentification);
  return InquiryText(identification);
}

}  // namespace tessaport
