/* The program's name, maker and version as plain macros: the resource
   script's version block and program_info.h both take them from here, so
   the file's properties and the about box never disagree. Only the
   preprocessor's language here: windres reads this file too. */
#pragma once

#define PROGRAM_VERSION_MAJOR 1
#define PROGRAM_VERSION_MINOR 0
#define PROGRAM_VERSION_PATCH 8
#define PROGRAM_VERSION_BUILD 0

#define PROGRAM_TEXT_OF(x) #x
#define PROGRAM_TEXT(x) PROGRAM_TEXT_OF(x)
/* "1.0.8.0": FileVersion and ProductVersion. */
#define PROGRAM_VERSION_DOTTED                                                            \
    PROGRAM_TEXT(PROGRAM_VERSION_MAJOR) "." PROGRAM_TEXT(PROGRAM_VERSION_MINOR) "." PROGRAM_TEXT( \
        PROGRAM_VERSION_PATCH) "." PROGRAM_TEXT(PROGRAM_VERSION_BUILD)
/* "1.08": the number alone, as zelkstat --version prints it. */
#define PROGRAM_VERSION_NUMBER \
    PROGRAM_TEXT(PROGRAM_VERSION_MAJOR) "." PROGRAM_TEXT(PROGRAM_VERSION_MINOR) PROGRAM_TEXT(PROGRAM_VERSION_PATCH)
/* "v1.08": how the about box and the packages name the version. */
#define PROGRAM_VERSION_SHORT "v" PROGRAM_VERSION_NUMBER

#define PROGRAM_TITLE "Просмотр логов ZELK"
#define PROGRAM_COMPANY "Orvo"
#define PROGRAM_COPYRIGHT "© 2026 Orvo"
