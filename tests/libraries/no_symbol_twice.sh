#!/usr/bin/env bash
# The program is a set of shared libraries: when two of them define the same function or class,
# the dynamic linker silently picks one for every caller, so one feature runs the other's code.
# Lists each strong symbol that more than one of the build's libraries defines, and fails then.
set -euo pipefail
build="$1"
mapfile -t libs < <(find "$build" -name 'libkovnel_*.so' -not -path '*/release/*' | sort)
if [ "${#libs[@]}" -lt 2 ]; then
  echo "no libraries found under $build" >&2
  exit 1
fi
# One nm per library, side by side: on a loaded machine the libraries one after another took
# minutes.
list_symbols() {
  nm -D --defined-only "$1" | awk -v lib="$(basename "$1")" \
    '$2 ~ /^[TDBR]$/ && $3 !~ /^(_edata|_end|__bss_start|_init|_fini)$/ {print $3 "\t" lib}' | sort -u
}
export -f list_symbols
dups=$(printf '%s\0' "${libs[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c 'list_symbols "$0"' \
       | sort | awk -F'\t' '{n[$1]++; l[$1] = l[$1] " " $2} END {for (s in n) if (n[s] > 1) print s ":" l[s]}')
if [ -n "$dups" ]; then
  echo "defined in more than one library:" >&2
  echo "$dups" | c++filt >&2
  exit 1
fi
echo "${#libs[@]} libraries, no symbol defined twice"
