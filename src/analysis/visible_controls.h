#pragma once
// A log's header as the outputs show it: its control characters as visible
// escapes, so that a log cannot send escape sequences to a terminal or
// hidden characters into a page.
#include <functional>
#include <string>

// Whether c is one the outputs show escaped: a C0 control but tab, CR and
// LF (the header's own layout), or DEL.
bool IsHiddenControl(unsigned char c);

// text with each hidden control as "\x1B" (two upper-case hex digits), each
// escape passed through mark when given (the report marks them in a span).
std::string WithVisibleControls(const std::string& text,
                                const std::function<std::string(const std::string& escape)>& mark = {});
