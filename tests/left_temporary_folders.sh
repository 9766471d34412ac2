#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Run last: lists what the suite's tests left in its temporary folder (DIR), then removes the
# folder and the runtime folder beside it (DIR-runtime). Fails when anything was left. The pictures
# a failed golden-picture check keeps (kestrova-golden-*) are moved to KEEP first, to be looked at.
#   tests/left_temporary_folders.sh DIR KEEP
set -euo pipefail
dir=$1
keep=$2
[[ -d $dir ]] || exit 0
left=$(cd "$dir" && ls -A -b)
for pictures in "$dir"/kestrova-golden-*; do
  [[ -e $pictures ]] || continue
  mkdir -p "$keep"
  mv "$pictures" "$keep/"
  echo "kept in $keep: ${pictures##*/}"
done
rm -rf "$dir" "$dir-runtime"
if [[ -n $left ]]; then
  echo "the tests left these in $dir:"
  echo "$left"
  exit 1
fi
