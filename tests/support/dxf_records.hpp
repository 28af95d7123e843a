#pragma once

#include <string>
#include <vector>

#include "igs/vector.hpp"
#include "support/dxf_text.hpp"

namespace tavrin::test {

// One drawn record of the ENTITIES section, read back from the DXF text: a
// POLYLINE with its vertices, a LINE with its two ends, an ARC or CIRCLE with
// its centre (points), radius and angles, a POINT.
struct DxfRecord {
  std::string type;
  std::vector<XYZ> points;
  std::string layer;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
};

inline std::vector<DxfRecord> dxf_records(const std::string& dxf) {
  std::vector<DxfRecord> out;
  bool vertex = false;
  for (const auto& [code, value] : groups(entities(dxf))) {
    if (code == "  0") {
      vertex = value == "VERTEX";
      if (value == "SEQEND" || vertex) continue;
      out.push_back({value, {}, "", 0, 0, 0});
      continue;
    }
    if (out.empty()) continue;
    DxfRecord& r = out.back();
    if (code == "  8" && !vertex) r.layer = value;
    // A polyline header's own point is the origin; names are not numbers.
    if (r.type == "POLYLINE" && !vertex) continue;
    if (code[1] != '1' && code[1] != '2' && code[1] != '3' && code[1] != '4' && code[1] != '5') {
      continue;
    }
    const double v = std::stod(value);
    if (code == " 10" || code == " 11") r.points.push_back({v, 0, 0});
    if (code == " 20" || code == " 21") r.points.back().y = v;
    if (code == " 30" || code == " 31") r.points.back().z = v;
    if (code == " 40") r.radius = v;
    if (code == " 50") r.start = v;
    if (code == " 51") r.end = v;
  }
  return out;
}

}  // namespace tavrin::test
