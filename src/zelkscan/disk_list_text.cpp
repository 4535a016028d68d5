/*
 * Turns a list of disks into output lines in the order given, one disk a line, as Russian text or
 * as compact JSON. The text form escapes control characters in the names itself; the JSON form
 * passes the names on raw and leaves escaping to the serializer. Both divide by LogicalSector, so
 * it must not be zero, and both give an empty string for an empty list.
 */
#include "disk_list_text.h"

#include "command_output.h"
#include "visible_controls.h"

namespace {

std::string YesNo(bool value) { return value ? "да" : "нет"; }

std::string DiskLine(const TDiskInfo& disk) {
    // Integer division drops an incomplete last sector: 1000 bytes in sectors of 512 show as 1
    // sector.
    std::string line = WithVisibleControls(disk.Path) + "  модель: " + WithVisibleControls(disk.Model) +
                       "  серийный номер: " + WithVisibleControls(disk.Serial) + "  " +
                       std::to_string(disk.SizeBytes) + " байт, " +
                       std::to_string(disk.SizeBytes / disk.LogicalSector) + " секторов  сектор " +
                       std::to_string(disk.LogicalSector) + "/" + std::to_string(disk.PhysicalSector) +
                       " байт  смонтирован: " + YesNo(disk.HoldsMountedFileSystem);
    if (disk.HoldsSystem) line += "  системный";
    if (!disk.BackingFile.empty()) line += "  файл: " + WithVisibleControls(disk.BackingFile);
    return line + "\n";
}

TJson DiskJson(const TDiskInfo& disk) {
    TJson json;
    json["path"] = disk.Path;
    json["model"] = disk.Model;
    json["serial"] = disk.Serial;
    json["size_bytes"] = disk.SizeBytes;
    json["size_sectors"] = disk.SizeBytes / disk.LogicalSector;
    json["logical_sector"] = disk.LogicalSector;
    json["physical_sector"] = disk.PhysicalSector;
    json["mounted"] = disk.HoldsMountedFileSystem;
    json["system"] = disk.HoldsSystem;
    // Present for every disk, empty without a backing file, whereas the text line leaves the field
    // out.
    json["backing_file"] = disk.BackingFile;
    return json;
}

}  // namespace

std::string DiskListText(const std::vector<TDiskInfo>& disks) {
    std::string text;
    for (const TDiskInfo& disk : disks) text += DiskLine(disk);
    return text;
}

std::string DiskListJson(const std::vector<TDiskInfo>& disks) {
    std::string text;
    // Invalid UTF-8 in a name the system gave comes out as U+FFFD, not as an exception.
    for (const TDiskInfo& disk : disks) text += DiskJson(disk).dump(-1, ' ', false, TJson::error_handler_t::replace) + "\n";
    return text;
}
