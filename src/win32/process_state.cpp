/*
 * Defines the one instance of the state shared across the process.
 */
#include "process_state.h"

TProcessState ProcessState;
