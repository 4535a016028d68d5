#include "process_memory.h"

// The process heap of Windows keeps freed blocks of such sizes itself.
void KeepFreedMemoryToTheExit() {}
