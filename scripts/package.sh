#!/usr/bin/env bash
# Builds the Debian package (build-package/kestrine_*.deb) and installs it with apt, which also
# installs the libraries it depends on. Needs root or sudo for the installation.
# With PACKAGE_FROM=<build folder> the programs already built there are packaged (stripped)
# instead of building them again in Release.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${PACKAGE_FROM:-build-package}
if [ -z "${PACKAGE_FROM:-}" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DKESTRINE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" --parallel "$(nproc)" --target kestrine kestrine-cli
rm -f "$BUILD"/kestrine_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/kestrine_*.deb)
echo "package: $deb"
[ "${1:-}" = "--no-install" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$deb"
