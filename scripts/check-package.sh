#!/usr/bin/env bash
# CI: builds the package, validates its desktop entry and metainfo, lists its contents, installs
# it with apt, starts the installed program offscreen once and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/package.sh --no-install
deb=$(ls "${PACKAGE_FROM:-build-package}"/kestrine_*.deb)
desktop-file-validate packaging/org.kestrine.Kestrine.desktop
appstreamcli validate --no-net packaging/org.kestrine.Kestrine.metainfo.xml
dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for f in ./usr/bin/kestrine ./usr/bin/kestrine-cli ./usr/share/applications/org.kestrine.Kestrine.desktop \
         ./usr/share/metainfo/org.kestrine.Kestrine.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/org.kestrine.Kestrine.svg \
         ./usr/share/icons/hicolor/48x48/apps/org.kestrine.Kestrine.png ./usr/share/doc/kestrine/copyright; do
  echo "$contents" | grep -q " $f\$" || { echo "missing from the package: $f" >&2; exit 1; }
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$deb"
home=$(mktemp -d)
trap '$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q kestrine >/dev/null || true; rm -rf "$home"' EXIT
XDG_DATA_HOME="$home" QT_QPA_PLATFORM=offscreen timeout 60 /usr/bin/kestrine --exit-when-ready
[ -f "$home/Qorvane/option.xml" ] || { echo "the installed program did not prepare its working folder" >&2; exit 1; }
/usr/bin/kestrine-cli --version
QT_QPA_PLATFORM=offscreen /usr/bin/kestrine --version
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q kestrine
trap 'rm -rf "$home"' EXIT
! dpkg-query -W -f='${Status}' kestrine 2>/dev/null | grep -q 'install ok installed'
echo "package checked: $deb"
