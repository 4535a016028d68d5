// zelkscan.exe's list is the system's physical disks, as the viewer lists them too.
#include "disk_list.h"
#include "physical_disks.h"

std::vector<TDiskInfo> ListDisks() { return ListPhysicalDisks(); }
