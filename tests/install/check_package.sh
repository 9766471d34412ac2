#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with CPack, reads its contents and control fields, has lintian check
# it, installs it into a temporary root with dpkg, checks what landed there and that the installed
# program starts, then removes it again.
#
#     check_package.sh BUILD_DIR APP_ID BUILT_BINARY
set -euo pipefail

build=$1 app_id=$2 built_binary=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# cpack, dpkg-deb and lintian make scratch folders of their own, and a dpkg-deb ended by a closed
# pipe leaves its behind: all of them go into this test's folder, removed with it.
mkdir "$tmp/scratch"
export TMPDIR="$tmp/scratch"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# ---- build it ------------------------------------------------------------------------------------
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  echo "FAIL: cpack did not build the package" >&2
  exit 1
fi
debs=("$tmp"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: expected one .deb, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "kestrova_1.0-1_${arch}.deb" ]] || fail "package file named $(basename "$deb")"

# ---- its files: exactly these, owned by root, with these modes -------------------------------------
expected_files="-rwxr-xr-x ./usr/bin/kestrova
-rw-r--r-- ./usr/share/applications/$app_id.desktop
-rw-r--r-- ./usr/share/doc/kestrova/NOTICE
-rw-r--r-- ./usr/share/doc/kestrova/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/kestrova/copyright
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/22x22/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/$app_id.png
-rw-r--r-- ./usr/share/lintian/overrides/kestrova
-rw-r--r-- ./usr/share/man/man1/kestrova.1.gz
-rw-r--r-- ./usr/share/metainfo/$app_id.metainfo.xml"
dpkg-deb -c "$deb" >"$tmp/contents"
actual_files=$(awk '$1 !~ /^d/ { print $1, $6 }' "$tmp/contents" | sort -k2)
if [[ $actual_files != "$expected_files" ]]; then
  fail "the package holds other files than expected:"
  diff <(echo "$expected_files") <(echo "$actual_files") >&2 || true
fi
awk '$2 != "root/root" { print "FAIL: not owned by root: " $0; bad = 1 } END { exit bad }' "$tmp/contents" >&2 \
  || failures=$((failures + 1))

# ---- its control fields --------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  local got
  got=$(field "$1")
  [[ $got == "$2" ]] || fail "$1 is '$got', not '$2'"
}
expect_field Package kestrova
expect_field Version 1.0-1
expect_field Architecture "$arch"
expect_field Section utils
expect_field Priority optional
expect_field Recommends "dosbox, fonts-wine, qt6-wayland"
expect_field Suggests cups
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is no 'Name <address>'"
[[ $(field Description | head -1) == "run, view, edit and create the DOS batch files of one folder" ]] \
  || fail "Description's first line is '$(field Description | head -1)'"
[[ $(field Description | sed -n 2p) == " Kestrova keeps the DOS batch files"* ]] \
  || fail "Description has no long text: $(field Description)"
[[ -z $(field Description | awk 'length > 80') ]] || fail "Description has lines over 80 columns"

# Every Qt library the binary links, and the platform plugins it loads, are depended on.
depends=$(field Depends)
depended() {
  local item
  IFS=, read -ra items <<<"$depends"
  for item in "${items[@]}"; do
    item=${item# }
    [[ ${item%% *} == "$1" ]] && return 0
  done
  return 1
}
needed=$(readelf -d "$built_binary" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
wanted=(qt6-qpa-plugins libfreetype6 libc6 libstdc++6)
for lib in $needed; do
  # libQt6Widgets.so.6 comes in libqt6widgets6.
  if [[ $lib =~ ^libQt6([A-Za-z]+)\.so\.6$ ]]; then
    module=${BASH_REMATCH[1]}
    wanted+=("libqt6${module,,}6")
  fi
  # The text box's libqscintilla2_qt6.so.15 comes in libqscintilla2-qt6-15.
  if [[ $lib =~ ^libqscintilla2_qt6\.so\.([0-9]+)$ ]]; then
    wanted+=("libqscintilla2-qt6-${BASH_REMATCH[1]}")
  fi
done
for pkg in "${wanted[@]}"; do
  depended "$pkg" || fail "Depends lacks $pkg: $depends"
done
for module in core gui widgets dbus; do
  [[ " ${wanted[*]} " == *" libqt6${module}6 "* ]] || fail "the binary does not link libQt6 $module"
done

# ---- lintian: every tag, pedantic and experimental ones included, is a fault --------------------
if ! lintian -EvIL +pedantic "$deb" >"$tmp/lintian.log" 2>&1; then
  fail "lintian did not finish: $(cat "$tmp/lintian.log")"
elif grep -E '^[EWIPX]: ' "$tmp/lintian.log" >"$tmp/lintian.tags"; then
  fail "lintian -EvIL +pedantic: $(cat "$tmp/lintian.tags")"
fi
# Hardened as Debian builds its packages, and the changelog readable.
hardening=$(readelf -d -W "$built_binary")
[[ $hardening == *"BIND_NOW"* || $hardening == *"FLAGS"*"NOW"* ]] || fail "the binary is not linked with -z now"
[[ $(readelf -l -W "$built_binary") == *GNU_RELRO* ]] || fail "the binary has no read-only relocations"
symbols=$(readelf --dyn-syms -W "$built_binary")
[[ $symbols =~ __[a-z]+_chk@ ]] || fail "the binary calls no fortified function"
[[ $symbols == *__stack_chk_fail@* ]] || fail "the binary has no stack protection"
[[ $(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kestrova/changelog.Debian.gz | zcat | head -1) \
   == "kestrova (1.0-1) "* ]] || fail "changelog.Debian.gz does not begin with this version"

# ---- installed into a temporary root -------------------------------------------------------------
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# A minimal system's dpkg.cfg.d may leave manual pages and documents out: let them in here.
dpkg_root=(dpkg --root="$root" --force-not-root --force-depends --log=/dev/null
           --path-include='/usr/share/man/*' --path-include='/usr/share/doc/kestrova/*')
if ! "${dpkg_root[@]}" -i "$deb" >"$tmp/dpkg.log" 2>&1; then
  cat "$tmp/dpkg.log" >&2
  echo "FAIL: dpkg could not install the package into $root" >&2
  exit 1
fi
[[ $(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' kestrova) == "install ok installed" ]] \
  || fail "dpkg does not list kestrova as installed"
while read -r _ path; do
  [[ -f $root/${path#./} ]] || fail "not installed: ${path#.}"
done <<<"$expected_files"

usr=$root/usr/share
if ! out=$(desktop-file-validate "$usr/applications/$app_id.desktop" 2>&1) || [[ -n $out ]]; then
  fail "installed desktop entry: $out"
fi
grep -qx "Exec=kestrova" "$usr/applications/$app_id.desktop" || fail "the desktop entry does not start kestrova"
grep -qx "Icon=$app_id" "$usr/applications/$app_id.desktop" || fail "the desktop entry names another icon"
# The metainfo with the desktop entry and icons it names, as a software centre reads the tree.
if ! out=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
  fail "appstreamcli validate-tree: $out"
fi
for size in 16 22 24 32 48 64 128 256; do
  info=$(file -b "$usr/icons/hicolor/${size}x${size}/apps/$app_id.png")
  [[ $info == "PNG image data, $size x $size,"* ]] || fail "${size}x${size} icon: $info"
done
page=$(zcat "$usr/man/man1/kestrova.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou 2>&1)
[[ $page == *"NAME"*"kestrova - run, view, edit and create"* ]] || fail "the manual page does not render: $page"
grep -q "^License: GPL-3+" "$usr/doc/kestrova/copyright" || fail "copyright names no GPL-3+"
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$usr/doc/kestrova/copyright" \
  || fail "copyright is not in Debian's machine-readable format"

# The installed binary runs: with no display it says so and ends with 1.
set +e
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/kestrova" 2>&1)
rc=$?
set -e
[[ $rc -eq 1 && $out == "kestrova: no display"* ]] || fail "the installed binary answered $rc: $out"
readelf -S "$root/usr/bin/kestrova" | grep -q '\.debug_info' && fail "the installed binary is not stripped"

# ---- removed again -------------------------------------------------------------------------------
"${dpkg_root[@]}" -r kestrova >"$tmp/dpkg-remove.log" 2>&1 || { cat "$tmp/dpkg-remove.log" >&2; fail "dpkg -r failed"; }
left=$(find "$root" -path "$root/var" -prune -o -type f -print)
[[ -z $left ]] || fail "files left after removal: $left"

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed for $(basename "$deb")" >&2
  exit 1
fi
echo "$(basename "$deb"): contents, control fields, installation and removal checked"
