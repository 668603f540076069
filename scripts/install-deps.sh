#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the workbench.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev
  libqscintilla2-qt6-dev libgsf-1-dev libxlsxwriter-dev libsqlite3-dev libpq-dev libmariadb-dev libminizip-dev libuchardet-dev libfreexl-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-image-formats-plugins libqt6svg6
  # data access
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql odbc-mariadb tdsodbc odbc-mdbtools
  sqlite3 postgresql mariadb-server mariadb-client
  # running and looking at the program
  fonts-wqy-microhei xvfb xauth imagemagick
  # packaging: the .deb (dpkg-shlibdeps, file) and its validators; Qt's own translations
  dpkg-dev file desktop-file-utils appstream qt6-translations-l10n
  # test helpers
  python3 python3-xlrd python3-openpyxl
  # checking builds: sanitizers (gcc) and fuzzing (clang, libFuzzer; clang only recommends the runtimes)
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
