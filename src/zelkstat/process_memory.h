#pragma once
// The heap of one short run of zelkstat: its passes take and free buffers of
// megabytes on many threads (the slow list's text, the ranges of a chunk).

// Freed memory stays with the heap for the next taker until the exit, where
// the system would otherwise map every such buffer anew and unmap it after
// use: each unmapping stops every thread of the process to flush its
// address translations, and each page of a fresh one faults on first touch.
void KeepFreedMemoryToTheExit();
