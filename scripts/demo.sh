#!/usr/bin/env bash
# Builds the program and converts the sample drawing; prints where the DXF went.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavrin >/dev/null
out=$(mktemp -d)
cp samples/bracket.igs "$out/"
root=$(pwd)
(cd "$out" && "$root/build/release/src/tavrin" bracket.igs)
echo "DXF written to $out/bracket.DXF"
