#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run as a newcomer meets it: with no display it says so at once, before installing or
# building anything; with one, it builds the program alone, not the tests.
#
#     check_run_script.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A copy of the script whose helpers only say that they ran, and with what.
mkdir -p "$tmp/scripts" "$tmp/build/src"
cp "$source_dir/scripts/run" "$tmp/scripts/run"
printf '#!/bin/sh\necho "install-packages $*" >> "%s/ran"\n' "$tmp" >"$tmp/scripts/install-packages"
printf '#!/bin/sh\necho "build $*" >> "%s/ran"\n' "$tmp" >"$tmp/scripts/build"
printf '#!/bin/sh\necho "kestrova $*" >> "%s/ran"\n' "$tmp" >"$tmp/build/src/kestrova"
chmod +x "$tmp/scripts/install-packages" "$tmp/scripts/build" "$tmp/build/src/kestrova"

set +e
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$tmp/scripts/run" 2>&1)
rc=$?
set -e
[[ $rc -eq 1 ]] || fail "with no display it ended with $rc"
[[ $out == "kestrova: no display"* ]] || fail "with no display it said: $out"
[[ ! -e $tmp/ran ]] || fail "with no display it still ran: $(cat "$tmp/ran")"

DISPLAY=:99 bash "$tmp/scripts/run" >/dev/null 2>&1 || fail "with a display it failed"
expected="install-packages 
build kestrova
kestrova "
[[ $(cat "$tmp/ran" 2>/dev/null) == "$expected" ]] || fail "with a display it ran: $(cat "$tmp/ran" 2>/dev/null)"

[[ $failures -eq 0 ]] || exit 1
echo "scripts/run: no display said first; the program built alone"
