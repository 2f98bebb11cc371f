#!/usr/bin/env bash
# Times the UDF -> PDF export against LibreOffice converting the same petition, whole process,
# in pairs (ours, then LibreOffice, back to back), and prints each pair's ratio and the median:
#   bash bench/udf/libreoffice_ile.sh [build-rel] [pairs] [cores] [sections...]
# Sections 3/33/271/538 are the 4/40/328/651-page documents of BM_UdfPdfUzunluk. LibreOffice
# (soffice) must be installed; it sets the text a little looser, on more pages, so the documents
# compare by their sections. Run it on an otherwise idle machine: only the ratios mean anything.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$here/build-rel}" && pwd)"
pairs="${2:-5}"
cores="${3:-0,1}"
shift $(( $# > 3 ? 3 : $# ))
sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(3 33 271 538)
command -v soffice >/dev/null || { echo "soffice not found" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$build/bench/udf/bench_udf" --yaz="$work" >/dev/null
lo=(soffice -env:UserInstallation="file://$work/lo-profile" --headless --convert-to pdf --outdir "$work/lo")
python3 "$here/bench/udf/fodt_dilekce.py" 3 > "$work/warm.fodt"
taskset -c "$cores" "${lo[@]}" "$work/warm.fodt" >/dev/null 2>&1   # the profile is made once
seconds() { /usr/bin/time -f %e -o "$work/t" taskset -c "$cores" "$@" >/dev/null 2>&1; cat "$work/t"; }
for s in "${sections[@]}"; do
  python3 "$here/bench/udf/fodt_dilekce.py" "$s" > "$work/d$s.fodt"
  ratios=()
  for ((i = 0; i < pairs; i++)); do
    ours=$(seconds "$build/tools/udf2pdf/udf2pdf" "$work/uzunluk-$s.udf" "$work/out.pdf")
    theirs=$(seconds "${lo[@]}" "$work/d$s.fodt")
    ratio=$(python3 -c "print(f'{$ours / $theirs:.3f}')")
    ratios+=("$ratio")
    echo "sections $s: udf2pdf ${ours}s  LibreOffice ${theirs}s  ratio $ratio"
  done
  pages=$(pdfinfo "$work/out.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}')
  echo "sections $s (${pages:-?} pages): median ratio $median"
done
