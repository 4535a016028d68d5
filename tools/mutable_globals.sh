#!/usr/bin/env bash
# Lists the mutable variables of static storage in src/ (namespace scope,
# static and thread-local locals, static members; const and constexpr ones
# left out), one "file:line  declaration" a line. Each file is parsed by
# clang-query, the Win32 ones against MinGW's headers: about a minute.
#   mutable_globals.sh [TREE]    (default: this checkout)
cd "${1:-$(dirname "$0")/..}"
INC=$(for d in src/*/ src/viewer/*/; do printf -- '-I%s ' "$d"; done)
SYS=$(echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 | sed -n '/search starts here:/,/End of search/p' | grep '^ ' | sed 's/^ /-isystem /')
MATCH='match varDecl(hasGlobalStorage(), unless(hasType(isConstQualified())), unless(hasType(arrayType(hasElementType(isConstQualified())))), unless(isConstexpr()), isExpansionInMainFile())'
for f in $(find src -name '*.cpp' | sort); do
  case $f in *_posix.cpp) ARGS="-std=c++17";; *) ARGS="-std=c++17 --target=x86_64-w64-mingw32 -nostdinc++ -nostdinc $SYS";; esac
  clang-query -c 'set output diag' -c "$MATCH" "$f" -- $ARGS $INC -Wno-everything 2>/dev/null |
    grep -A1 'note: "root" binds here' | grep -v '^--$' | paste - - |
    sed -E "s|^$PWD/||; s/:[0-9]+: note: \"root\" binds here\t */  /"
done
