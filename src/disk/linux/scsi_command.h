// The SCSI command blocks sent to devices reached through SCSI generic, and their answers:
// INQUIRY (the device's name), READ CAPACITY (its size), READ(10) and WRITE(10).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaport {

inline constexpr uint8_t kScsiInquiry = 0x12;
inline constexpr uint8_t kScsiReadCapacity = 0x25;
inline constexpr uint8_t kScsiRead10 = 0x28;
inline constexpr uint8_t kScsiWrite10 = 0x2A;

inline constexpr size_t kInquiryLength = 32;
inline constexpr size_t kReadCapacityLength = 8;

// Peripheral device types that hold blocks a volume can live on.
inline constexpr int kScsiDirectAccess = 0;
inline constexpr int kScsiOpticalMemory = 7;

struct ScsiCommand {
  std::array<uint8_t, 10> bytes{};
  uint8_t length = 0;
};

// INQUIRY with an allocation length of 32 bytes (6-byte block).
ScsiCommand InquiryCommand();
// READ CAPACITY (10-byte block, no fields set).
ScsiCommand ReadCapacityCommand();
// READ(10) or WRITE(10) of `blocks` blocks at logical block `block`.
ScsiCommand TransferCommand(bool write, uint32_t block, uint16_t blocks);

struct ScsiCapacity {
  uint64_t blocks = 0;       // last logical block address + 1
  uint32_t blockLength = 0;  // bytes per block
};
ScsiCapacity ParseReadCapacity(const uint8_t (&answer)[kReadCapacityLength]);

// The vendor and product identification of an INQUIRY answer of `length` bytes (bytes
// 8-31, trailing blanks cut); "?" when the answer is too short to hold any.
std::string InquiryName(const uint8_t* answer, size_t length);

}  // namespace tessaport
