/*
 * Reads a block device's identity from small text files under /sys. WholeDiskFolder turns a device
 * number into the folder of its whole disk, and the model, serial and backing-file functions
 * append their file names to that folder. A file that cannot be read gives an empty string, so a
 * missing attribute is no error.
 */
#include "sysfs_block.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
    const char* const blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string RawSysText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return file ? text.str() : "";
}

// SCSI's unit serial number page: 4 bytes of header, then the text.
std::string SerialPage(const std::string& page) { return page.size() > 4 ? Trim(page.substr(4)) : ""; }

}  // namespace

std::string SysText(const std::string& path) { return Trim(RawSysText(path)); }

std::string WholeDiskFolder(dev_t device) {
    const std::string link =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    char resolved[PATH_MAX];
    if (!realpath(link.c_str(), resolved)) return "";
    std::string folder = resolved;
    // A partition's folder lies inside its disk's and holds a file named partition:
    // .../block/sda/sda1 is cut to .../block/sda.
    if (access((folder + "/partition").c_str(), F_OK) == 0) folder = folder.substr(0, folder.rfind('/'));
    return folder;
}

std::string SysModel(const std::string& diskFolder) {
    const std::string vendor = SysText(diskFolder + "/device/vendor");
    const std::string model = SysText(diskFolder + "/device/model");
    // ATA disks behind the SCSI layer all say "ATA".
    if (vendor.empty() || vendor == "ATA" || model.empty()) return model;
    return vendor + " " + model;
}

std::string SysSerial(const std::string& diskFolder) {
    std::string serial = SysText(diskFolder + "/device/serial");
    // The page is read raw because its header must be cut by position: trimming first could drop
    // header bytes that equal blanks and shift the text.
    if (serial.empty()) serial = SerialPage(RawSysText(diskFolder + "/device/vpd_pg80"));
    return serial;
}

std::string SysBackingFile(const std::string& diskFolder) { return SysText(diskFolder + "/loop/backing_file"); }
