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
dups=$(for lib in "${libs[@]}"; do
         nm -D --defined-only "$lib" | awk -v lib="$(basename "$lib")" \
           '$2 ~ /^[TDBR]$/ && $3 !~ /^(_edata|_end|__bss_start|_init|_fini)$/ {print $3 "\t" lib}' | sort -u
       done | sort | awk -F'\t' '{n[$1]++; l[$1] = l[$1] " " $2} END {for (s in n) if (n[s] > 1) print s ":" l[s]}')
if [ -n "$dups" ]; then
  echo "defined in more than one library:" >&2
  echo "$dups" | c++filt >&2
  exit 1
fi
echo "${#libs[@]} libraries, no symbol defined twice"
