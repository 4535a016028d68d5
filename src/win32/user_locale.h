#pragma once
// The user's regional settings that the fields follow.
#include <string>

// The user's decimal separator, for times in the fields.
std::string UserDecimalSeparator();
