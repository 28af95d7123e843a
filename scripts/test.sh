#!/usr/bin/env bash
# Builds the program and runs every test: the warnings-as-errors build and the
# AddressSanitizer/UndefinedBehaviorSanitizer build. Installs the DXF reader
# the corpus tests check the output with (Debian's python3-ezdxf) and OCCT's
# IGES reader that the curve tests compare with (libocct-data-exchange-dev)
# when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! /usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then
    echo "installing python3-ezdxf (the DXF reader the corpus tests use)"
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3-ezdxf >/dev/null
  else
    echo "python3-ezdxf is missing: run 'sudo apt-get install python3-ezdxf' first" >&2
    exit 1
  fi
fi

if [ ! -e /usr/include/opencascade/IGESControl_Reader.hxx ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "installing libocct-data-exchange-dev (OCCT, which the curve tests compare with)"
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libocct-data-exchange-dev >/dev/null
  else
    echo "libocct-data-exchange-dev is missing: the comparison with OCCT's curves is skipped" >&2
  fi
fi

jobs=$(nproc)
for preset in dev asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
