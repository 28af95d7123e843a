#pragma once

// Compares the polylines this program draws for curve entities with OCCT's
// own evaluation of the same entities, read by OCCT's IGES reader.

#include <string>
#include <vector>

#include "convert/options.hpp"
#include "igs/vector.hpp"

namespace tavrin::test {

// What one entity's comparison found.
struct CurveComparison {
  int de = 0;
  int type = 0;
  size_t vertices = 0;
  double worst_vertex = 0.0;  // largest distance of a vertex from OCCT's curve
  double worst_sample = 0.0;  // largest distance of an OCCT curve point from the polyline
  double size = 0.0;          // the diagonal of the curve's box
  bool drawn = false;         // a polyline was written
  bool occt = false;          // OCCT made a curve of the entity
  std::string messages;
};

// Every entity of the file whose type is in `types`: converted alone with
// opt (curves on), and evaluated by OCCT. opt.viewpnt must be a uniform
// scale s (the view's r11) with no translation, so that vertices map back to
// model space by 1/s; the sample distances are in output units.
std::vector<CurveComparison> compare_with_occt(const std::string& path,
                                               const std::vector<int>& types, const Options& opt);

}  // namespace tavrin::test
