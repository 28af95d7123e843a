#!/usr/bin/env bash
# Renders a DXF file to a PNG picture without a display.
#
#   scripts/render_dxf.sh DRAWING.DXF PICTURE.png [DPI]
#
# Uses LibreCAD (Debian's librecad: "librecad dxf2pdf" on the offscreen Qt
# platform, the drawing fitted on an A4 page, black on white) and pdftoppm
# from poppler-utils; the white around the drawing is cut off when Python's
# PIL is there. LibreCAD waits forever on a DXF without its final EOF, so it
# gets RENDER_TIMEOUT seconds (default 60). When LibreCAD is not installed,
# fails or runs out of time, the picture is drawn by ezdxf's drawing add-on
# with matplotlib (python3-ezdxf, python3-matplotlib) instead, in colour.
# RENDER_WITH=ezdxf skips LibreCAD. DPI (default 100) is the resolution of
# the A4 page; the ezdxf picture is as wide as a landscape page.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 DRAWING.DXF PICTURE.png [DPI]" >&2
  exit 2
fi
dxf=$1
png=$2
dpi=${3:-100}
timeout_s=${RENDER_TIMEOUT:-60}
python=/usr/bin/python3

if [ ! -r "$dxf" ]; then
  echo "$0: cannot read $dxf" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Cuts the white margin off a picture, keeping a few pixels.
trim='
import sys
from PIL import Image, ImageOps

page = Image.open(sys.argv[1]).convert("L")
box = ImageOps.invert(page).getbbox()
if box:
    m = 12
    box = (max(box[0] - m, 0), max(box[1] - m, 0),
           min(box[2] + m, page.width), min(box[3] + m, page.height))
    page.crop(box).save(sys.argv[1])
'

# Draws the picture with ezdxf; the DXF names no code page, its texts are
# Shift-JIS. A DXF cut short is still drawn, by the tolerant loader.
draw='
import logging
import sys

import matplotlib

matplotlib.use("Agg")
logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)
import ezdxf
from ezdxf import recover
from ezdxf.addons.drawing import matplotlib as drawing

path, png, dpi = sys.argv[1], sys.argv[2], int(sys.argv[3])
try:
    doc = ezdxf.readfile(path, encoding="cp932")
except ezdxf.DXFStructureError:
    doc, auditor = recover.readfile(path)
width = 11.69 * dpi / 100
drawing.qsave(doc.modelspace(), png, bg="#FFFFFF", dpi=100, size_inches=(width, width * 210 / 297))
'

render_librecad() {
  command -v librecad >/dev/null 2>&1 || return 1
  command -v pdftoppm >/dev/null 2>&1 || return 1
  # LibreCAD picks the reader by the input's extension.
  cp "$dxf" "$work/drawing.dxf"
  if ! QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" timeout -k 5 "$timeout_s" \
      librecad dxf2pdf -a -m -f 10,10,10,10 -o "$work/drawing.pdf" "$work/drawing.dxf" \
      >"$work/librecad.log" 2>&1; then
    echo "$0: librecad failed or ran out of time; drawing with ezdxf" >&2
    return 1
  fi
  [ -s "$work/drawing.pdf" ] || return 1
  pdftoppm -png -r "$dpi" -singlefile "$work/drawing.pdf" "$work/page" || return 1
  "$python" -c "$trim" "$work/page.png" 2>/dev/null || true
  mv "$work/page.png" "$png"
}

if [ "${RENDER_WITH:-}" != ezdxf ] && render_librecad; then
  echo "$png (LibreCAD)"
  exit 0
fi
"$python" -c "$draw" "$dxf" "$png" "$dpi"
echo "$png (ezdxf)"
