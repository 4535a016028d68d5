/*
 * Gives the process-wide state its single definition.
 */
#include "zelkstat_process.h"

// Static storage zeroes what has no initializer, such as the POSIX Fault.Seen.
TZelkstatProcess ZelkstatProcess;
