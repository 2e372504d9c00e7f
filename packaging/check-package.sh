#!/usr/bin/env bash
# One check of the built Debian package, as a pilot gets it: the package that scripts/package.sh
# left in BUILD_DIR, unpacked with dpkg -x into a temporary root, its programs run as an ordinary
# user (nobody, when run by root: a file only root may read fails here too) and without a display.
#
# Usage: packaging/check-package.sh CHECK BUILD_DIR VERSION      (the tests of ctest --preset package)
set -euo pipefail
check=$1
build=$2
version=$3

shopt -s nullglob
debs=("$build"/gyvar_*.deb)
if [ "${#debs[@]}" -ne 1 ]; then
  echo "expected one package in $build, found ${#debs[@]} (make it with scripts/package.sh $build)" >&2
  exit 1
fi
deb=${debs[0]}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
dpkg -x "$deb" "$root"

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent "$@"
  else
    "$@"
  fi
}
# Without a display (a terminal over ssh), as a pilot might ask for them.
no_display() { as_user env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$@"; }

case $check in
  lintian)
    # Errors fail; warnings and notes are shown.
    lintian --tag-display-limit 0 --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges'
    exit "${PIPESTATUS[0]}"
    ;;
  version)
    out=$(no_display "$root/usr/bin/gyvar" --version)
    echo "$out"
    [ "$out" = "Gyvar $version" ]
    ;;
  lang_template)
    out=$(no_display "$root/usr/bin/gyvar" --lang-template)
    grep -qx '\[Main\]' <<<"$out" && grep -qx '\[CommonString\]' <<<"$out" && grep -q '^\.sbLoad\.Text=' <<<"$out"
    ;;
  cli_help)
    # The package carries gyvar-cli: a package without it fails here.
    no_display "$root/usr/bin/gyvar-cli" --help
    ;;
  desktop_file)
    files=("$root"/usr/share/applications/*.desktop)
    [ "${#files[@]}" -gt 0 ] || { echo "no desktop file"; exit 1; }
    desktop-file-validate "${files[@]}"
    ;;
  appstream)
    files=("$root"/usr/share/metainfo/*.metainfo.xml)
    [ "${#files[@]}" -gt 0 ] || { echo "no metainfo file"; exit 1; }
    appstreamcli validate --no-net "${files[@]}"
    ;;
  man_pages)
    for p in "$root"/usr/bin/*; do
      ls -l "$root/usr/share/man/man1/$(basename "$p").1.gz"
    done
    ;;
  icons)
    grep -q "<svg " "$root/usr/share/icons/hicolor/scalable/apps/gyvar.svg"
    for size in 16 22 24 32 48 64 128 256; do
      identify -format '%m %wx%h\n' "$root/usr/share/icons/hicolor/${size}x${size}/apps/gyvar.png" | grep -qx "PNG ${size}x${size}"
    done
    ;;
  languages)
    test -r "$root/usr/share/gyvar/lang/gyvar-deu.lng"
    ;;
  *)
    echo "unknown check: $check" >&2
    exit 2
    ;;
esac
