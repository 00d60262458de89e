// Display names of the machine's drives (at most 63 characters, the device name always
// kept at the end), and the vendor and product text of SCSI devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaport {

// "1.44M Floppy Drive #0 (fd0)"; a drive type without a Macintosh or PC medium of its own
// is "??? Floppy Drive #0".
std::string FloppyDriveName(uint16_t unit, uint16_t kind, std::string_view device);
// "Hard Disk #1 - SanDisk SDDR (sdb)", or "Hard Disk #1 (sdb)" without a model.
std::string HardDiskName(uint16_t unit, std::string_view model, std::string_view device);
// "CD-ROM Drive - Unit A (sr0)".
std::string CdDriveName(uint16_t unit, std::string_view device);
// "SCSI HD#1,ID#2 - IOMEGA  ZIP 100 (sg3)".
std::string ScsiDeviceName(int host, int target, std::string_view text, std::string_view device);

// Vendor and product identification as the device gives them (SCSI INQUIRY bytes 8-31, or
// the vendor and model attributes the kernel shows): characters that are not printable
// become blanks, then the trailing blanks are cut. The blanks between the two fields stay.
std::string InquiryText(std::string_view vendorAndProduct);

}  // namespace tessaport
