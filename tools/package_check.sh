#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, checks it with
# lintian (no error and no warning may remain), installs it and runs the
# installed game headless for 60 frames from a folder without data, so that it
# must find its own.
#   tools/package_check.sh BUILD_DIR            unpacks the package into a temporary root
#   tools/package_check.sh BUILD_DIR --install  installs it on this system with apt (CI)
set -euo pipefail
build=${1:?usage: package_check.sh BUILD_DIR [--install]}
mode=${2:-}
build=$(cd "$build" && pwd)

rm -f "$build"/snackbox_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/snackbox_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends):'
# Debian's own checks of a package: errors and warnings fail it (informational tags do not).
lintian --fail-on error,warning --tag-display-limit 0 "$deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$mode" = "--install" ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$deb" >/dev/null
  exe=/usr/games/snackbox
  share=/usr/share
else
  dpkg-deb -x "$deb" "$work/root"
  exe="$work/root/usr/games/snackbox"
  share="$work/root/usr/share"
fi

for f in "$share/snackbox/data/build.json" "$share/snackbox/snackbox_plot.py" \
         "$share/applications/snackbox.desktop" "$share/man/man6/snackbox.6.gz" \
         "$share/doc/snackbox/copyright" "$share/doc/snackbox/changelog.gz"; do
  [ -f "$f" ] || { echo "not installed: $f"; exit 1; }
done

for size in 16 22 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/snackbox.png"
  file "$icon" | grep -q "PNG image data, $size x $size" || { echo "no $size x $size icon: $icon"; exit 1; }
done
# The manual page is the program's --help: every option of it is there (roff writes "-" as "\-").
manual=$(zcat "$share/man/man6/snackbox.6.gz" | sed 's/\\-/-/g')
for option in $("$exe" --help | grep -oE '^ +(-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  grep -q -- "$option" <<<"$manual" || { echo "the manual page lacks $option"; exit 1; }
done

cd "$work"
"$exe" --version
# It checks the data it found: the installed copy, not a source tree.
"$exe" validate | tee "$work/validate.txt"
grep -q "all scenes of $share/snackbox/data/build.json are valid" "$work/validate.txt" ||
  { echo "the installed program did not use its installed data"; exit 1; }
"$exe" --headless --frames 60 --save "$work/save"
echo "the installed package runs"
