#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing. Runs as root, or through sudo when there is one.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo" >&2; exit 1; }
  SUDO=sudo
fi

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# i386 is needed for wine32, which runs the 32-bit build.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  NEED_UPDATE=1
fi

# clang with its compiler runtime (libFuzzer) and llvm (coverage): the fuzz tree.
# fonts-wine: Wine's own Tahoma, so that dialogs get the sizes Windows gives them.
# fuse3 and python3-fusepy: the slow and the failing medium of the tests (tools/slow_mount.py, tools/failing_mount.py).
# zlib1g-dev, libz-mingw-w64-dev: zlib for the PNG, natively and for both Windows trees.
# nsis, zip: the installer and the portable archive (tools/package.sh).
PACKAGES=(cmake make g++ googletest libbenchmark-dev clang libclang-rt-dev llvm
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 wine32:i386 fonts-wine xvfb xauth xdotool locales imagemagick nsis zip unzip
  libcli11-dev nlohmann-json3-dev libstb-dev chromium-headless-shell libc-l10n
  fuse3 python3-fusepy zlib1g-dev libz-mingw-w64-dev)
missing=()
for p in "${PACKAGES[@]}"; do have_pkg "$p" || missing+=("$p"); done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
elif [ -n "${NEED_UPDATE:-}" ]; then
  $SUDO apt-get update -q
fi

# Wine's texts and code pages (1251 / 866) come from the ru_RU.UTF-8 locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  echo "install-deps: generating ru_RU.UTF-8"
  $SUDO sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
