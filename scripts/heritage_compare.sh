#!/usr/bin/env bash
# Runs two builds of the program over the same drawings under the same DOS
# option sets and reports every difference in what they write: the DXF file,
# standard output, standard error and the exit status.
#
#   scripts/heritage_compare.sh [--extensions] OLD_TAVRIN NEW_TAVRIN [DRAWING_OR_FOLDER...]
#
# With --extensions it adds option sets with long options, for a change
# that must keep the extensions' output as well (a faster routine, say).
#
# Without drawings it takes the public corpus beside the checkout (when it is
# there), the bundled sample and the saved fuzz inputs (their two leading
# option bytes left on: they are odd drawings, which is the point). Exits 1
# when any run differs.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
extensions=0
if [ "${1:-}" = --extensions ]; then
  extensions=1
  shift
fi
old="$(realpath "$1")"
new="$(realpath "$2")"
shift 2

inputs=()
if [ $# -eq 0 ]; then
  set -- "$here/../shared/corpus" "$here/samples" "$here/fuzz/corpus"
fi
for a in "$@"; do
  if [ -d "$a" ]; then
    while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$a" -type f ! -name '*.md' -print0 | sort -z)
  elif [ -f "$a" ]; then
    inputs+=("$a")
  fi
done

option_sets=(
  ""
  "-V1"
  "-V2"
  "-V3 -C0.01"
  "-P +D"
  "+A -S -U"
  "-J1 -M -T"
  "-J2 -Z"
  "-V(0,1,0,5,-1,0,0,2,0,0,1,0) -C0.5"
  "-C0.001 +A +D -P -V3"
)
if [ "$extensions" = 1 ]; then
  option_sets+=(
    "--curves"
    "--curves -V3 -C0.01"
    "--drawing"
    "--full"
    "--r12 --aci -V1 -P"
  )
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
runs=0
diffs=0

run_one() {  # bin, options, input, result folder
  local bin="$1" opts="$2" input="$3" out="$4"
  rm -rf "$work/run" && mkdir -p "$work/run" "$out"
  cp "$input" "$work/run/IN.IGS"
  # shellcheck disable=SC2086
  (cd "$work/run" && timeout 60 "$bin" $opts IN.IGS </dev/null >"$out/stdout" 2>"$out/stderr"; echo $? >"$out/status")
  if [ -f "$work/run/IN.DXF" ]; then cp "$work/run/IN.DXF" "$out/dxf"; else : >"$out/no-dxf"; fi
}

for input in "${inputs[@]}"; do
  for opts in "${option_sets[@]}"; do
    run_one "$old" "$opts" "$input" "$work/a"
    run_one "$new" "$opts" "$input" "$work/b"
    runs=$((runs + 1))
    if ! diff -r -q "$work/a" "$work/b" >/dev/null; then
      diffs=$((diffs + 1))
      echo "DIFFERS: $input [$opts]"
      diff -r -q "$work/a" "$work/b" | sed 's/^/  /'
    fi
    rm -rf "$work/a" "$work/b"
  done
done
echo "$runs runs, $diffs differ"
[ "$diffs" -eq 0 ]
