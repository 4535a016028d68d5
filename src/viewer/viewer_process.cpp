/*
 * Defines the process-wide state object, constant-initialised before any code runs.
 */
#include "viewer_process.h"

TViewerProcess ViewerProcess;
