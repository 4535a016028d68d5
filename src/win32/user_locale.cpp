/*
 * Asks Windows for the user's decimal separator, falling back to a point.
 */
#include "user_locale.h"

#include <windows.h>

std::string UserDecimalSeparator() {
    char separator[8] = {};
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator)) return ".";
    return separator;
}
