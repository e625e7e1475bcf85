#!/usr/bin/env bash
# Installs every Debian package the build and the tests need.
# Idempotent: when everything is present it returns without touching apt.
set -euo pipefail

APT_OPTS=(-y -q -o DPkg::Lock::Timeout=600 --no-install-recommends)

# Packages from the main suite.
PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config make git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev openssl libicu-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6opengl6-dev libpng-dev
  libgl-dev libvulkan-dev
  libx11-dev libxtst-dev libxcb1-dev libxcb-keysyms1-dev libxcb-xinput-dev libx11-xcb-dev
  libsecret-1-dev libglib2.0-dev libglib2.0-bin
  xvfb xauth xclip xdotool openbox x11-utils x11-xserver-utils xcompmgr xterm scrot
  gsettings-desktop-schemas
  bootstrap-icons desktop-file-utils
  trayer gdb
  gnome-keyring dbus dbus-x11 libsecret-tools
  sqlite3
)
# Only `make fuzz` needs these (install-deps.sh --fuzz): clang and its sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-dev)
if [ "${1:-}" = "--fuzz" ]; then PACKAGES+=("${FUZZ_PACKAGES[@]}"); fi
# SQLCipher must come from backports: bookworm's own 3.4.1 has no FTS5.
BACKPORTS_PACKAGES=(libsqlcipher-dev sqlcipher)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: run as root or install sudo" >&2; exit 1; fi
fi

missing=()
for p in "${PACKAGES[@]}" "${BACKPORTS_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
sqlcipher_ok=0
if pkg-config --exists sqlcipher 2>/dev/null; then
  case "$(pkg-config --modversion sqlcipher)" in 3.3*|3.2*|3.1*) ;; *) sqlcipher_ok=1 ;; esac
fi
# libsqlcipher-dev 3.4.1 from bookworm reports SQLite 3.15; backports reports 3.4x.
if [ "${#missing[@]}" -eq 0 ] && [ "$sqlcipher_ok" -eq 1 ] \
   && [ "$(pkg-config --modversion sqlcipher | cut -d. -f2)" -ge 40 ]; then
  exit 0
fi

if ! grep -rqs "bookworm-backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "install-deps: adding bookworm-backports"
  echo "deb http://deb.debian.org/debian bookworm-backports main" | \
    $SUDO tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q -o DPkg::Lock::Timeout=600
$SUDO apt-get install "${APT_OPTS[@]}" "${PACKAGES[@]}"
$SUDO apt-get install "${APT_OPTS[@]}" -t bookworm-backports "${BACKPORTS_PACKAGES[@]}"
