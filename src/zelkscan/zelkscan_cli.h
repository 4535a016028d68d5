#pragma once
// zelkscan's commands over the platform's devices, logs and stop request:
// arguments in, results to out, messages and progress to err; the exit
// code back (scan_job.h).
#include <string>
#include <vector>

#include "text_out.h"

// errIsTerminal: the progress is one line redrawn, else a line every 10 s.
int RunZelkscan(const std::vector<std::string>& arguments, TTextOut& out, TTextOut& err, bool errIsTerminal);
