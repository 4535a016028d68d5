/*
 * Defines the single process-wide value that holds the output-failed and stop-requested flags.
 */
#include "console_process.h"

TConsoleProcess ConsoleProcess;
