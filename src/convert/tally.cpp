#include "convert/tally.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "convert/walk.hpp"

namespace tavrin {

namespace {

// How an entity type is drawn, and under which options.
enum class Gate : uint8_t {
  kNever,
  kAlways,            // by the dispatcher, whatever the options
  kStructure,         // by the dispatcher through its children, unless +D
                      // converts the children at top level
  kSubfigure,         // as a structure, and only with +S
  kDrawingPass,       // by the drawing pass (drawings and their views), with --drawing
  kDrawingStructure,  // as a structure, with --drawing
  kDrawingSubfigure,  // as a subfigure, with --drawing
  kCurves,            // by the dispatcher, with --curves
  kCurvesStructure,   // as a structure, with --curves
  kCurvesPart,        // by nothing itself: read as part of the solid or
                      // shell that --curves draws
};

struct DrawnType {
  int32_t type;
  Gate gate;
};

// The one list of the types this program draws. The dispatcher converts an
// entity only when type_drawn says its type is drawn, and has a converter
// for every type listed here that it may be asked to draw (all but those of
// the drawing pass and the parts); a type that is not listed is drawn by
// nothing.
constexpr DrawnType kDrawnTypes[] = {
    {100, Gate::kAlways},           {102, Gate::kStructure},        {104, Gate::kCurves},
    {106, Gate::kAlways},           {108, Gate::kCurvesStructure},  {110, Gate::kAlways},
    {112, Gate::kAlways},           {116, Gate::kAlways},           {126, Gate::kCurves},
    {130, Gate::kCurves},           {141, Gate::kCurvesStructure},  {142, Gate::kCurvesStructure},
    {143, Gate::kCurvesStructure},  {144, Gate::kCurvesStructure},  {186, Gate::kCurvesStructure},
    {202, Gate::kStructure},        {206, Gate::kStructure},        {210, Gate::kStructure},
    {212, Gate::kAlways},           {214, Gate::kAlways},           {216, Gate::kStructure},
    {218, Gate::kStructure},        {220, Gate::kStructure},        {222, Gate::kStructure},
    {228, Gate::kDrawingStructure}, {230, Gate::kStructure},        {402, Gate::kDrawingPass},
    {404, Gate::kDrawingPass},      {408, Gate::kSubfigure},        {410, Gate::kDrawingPass},
    {412, Gate::kDrawingSubfigure}, {414, Gate::kDrawingSubfigure}, {502, Gate::kCurvesPart},
    {504, Gate::kCurvesPart},       {508, Gate::kCurvesPart},       {510, Gate::kCurvesStructure},
    {514, Gate::kCurvesStructure},
};

// The gate of every type below kTypes, looked up by index: the dispatcher
// asks for every entity it converts.
constexpr int32_t kTypes = 1000;
constexpr std::array<Gate, kTypes> kGates = [] {
  std::array<Gate, kTypes> g{};
  for (const DrawnType& t : kDrawnTypes) g[static_cast<size_t>(t.type)] = t.gate;
  return g;
}();
static_assert(Gate{} == Gate::kNever);

struct TypeName {
  int32_t type;
  const char* name;
};

constexpr TypeName kNames[] = {
    {100, "circular arc"},
    {102, "composite curve"},
    {104, "conic arc"},
    {106, "copious data"},
    {108, "plane"},
    {110, "line"},
    {112, "parametric spline curve"},
    {114, "parametric spline surface"},
    {116, "point"},
    {118, "ruled surface"},
    {120, "surface of revolution"},
    {122, "tabulated cylinder"},
    {123, "direction"},
    {124, "transformation matrix"},
    {125, "flash"},
    {126, "rational B-spline curve"},
    {128, "rational B-spline surface"},
    {130, "offset curve"},
    {132, "connect point"},
    {134, "node"},
    {136, "finite element"},
    {140, "offset surface"},
    {141, "boundary"},
    {142, "curve on a parametric surface"},
    {143, "bounded surface"},
    {144, "trimmed surface"},
    {150, "block"},
    {152, "right angular wedge"},
    {154, "right circular cylinder"},
    {156, "right circular cone frustum"},
    {158, "sphere"},
    {160, "torus"},
    {162, "solid of revolution"},
    {164, "solid of linear extrusion"},
    {168, "ellipsoid"},
    {180, "boolean tree"},
    {182, "selected component"},
    {184, "solid assembly"},
    {186, "manifold solid B-rep object"},
    {190, "plane surface"},
    {192, "right circular cylindrical surface"},
    {194, "right circular conical surface"},
    {196, "spherical surface"},
    {198, "toroidal surface"},
    {202, "angular dimension"},
    {204, "curve dimension"},
    {206, "diameter dimension"},
    {208, "flag note"},
    {210, "general label"},
    {212, "general note"},
    {213, "new general note"},
    {214, "leader"},
    {216, "linear dimension"},
    {218, "ordinate dimension"},
    {220, "point dimension"},
    {222, "radius dimension"},
    {228, "general symbol"},
    {230, "sectioned area"},
    {302, "associativity definition"},
    {304, "line font definition"},
    {306, "macro definition"},
    {308, "subfigure definition"},
    {310, "text font definition"},
    {312, "text display template"},
    {314, "color definition"},
    {316, "units data"},
    {320, "network subfigure definition"},
    {322, "attribute table definition"},
    {402, "associativity instance"},
    {404, "drawing"},
    {406, "property"},
    {408, "singular subfigure instance"},
    {410, "view"},
    {412, "rectangular array subfigure instance"},
    {414, "circular array subfigure instance"},
    {416, "external reference"},
    {418, "nodal load/constraint"},
    {420, "network subfigure instance"},
    {422, "attribute table instance"},
    {430, "solid instance"},
    {502, "vertex"},
    {504, "edge"},
    {508, "loop"},
    {510, "face"},
    {514, "shell"},
};

constexpr bool names_sorted() {
  for (size_t i = 1; i < std::size(kNames); ++i) {
    if (kNames[i - 1].type >= kNames[i].type) return false;
  }
  return true;
}
static_assert(names_sorted(), "type names are looked up by binary search");

}  // namespace

TypeDrawn type_drawn(int32_t type, const Options& opt) {
  const Gate gate = type >= 0 && type < kTypes ? kGates[static_cast<size_t>(type)] : Gate::kNever;
  const bool structures = opt.foutdep == 0;
  switch (gate) {
    case Gate::kNever:
      return {false, nullptr};
    case Gate::kAlways:
      return {true, nullptr};
    case Gate::kStructure:
      return {structures, nullptr};
    case Gate::kSubfigure:
      if (!structures) return {false, nullptr};
      if (opt.fsubfig == 0) return {false, "+S"};
      return {true, nullptr};
    case Gate::kDrawingPass:
      return {opt.drawing, "--drawing", true};
    case Gate::kDrawingStructure:
      if (!structures) return {false, nullptr};
      return {opt.drawing, "--drawing"};
    case Gate::kDrawingSubfigure:
      if (!structures) return {false, nullptr};
      if (opt.drawing && opt.fsubfig == 0) return {false, "+S"};
      return {opt.drawing, "--drawing"};
    case Gate::kCurves:
      return {opt.curves, "--curves"};
    case Gate::kCurvesStructure:
      if (!structures) return {false, nullptr};
      return {opt.curves, "--curves"};
    case Gate::kCurvesPart:
      return {false, opt.curves ? nullptr : "--curves"};
  }
  return {false, nullptr};
}

const char* type_name(int32_t type) {
  const auto it = std::lower_bound(std::begin(kNames), std::end(kNames), type,
                                   [](const TypeName& n, int32_t t) { return n.type < t; });
  if (it == std::end(kNames) || it->type != type) return nullptr;
  return it->name;
}

EntityTally::Entry* EntityTally::at(int32_t pointer) {
  if (pointer <= 0 || pointer % 2 != 1) return nullptr;
  const size_t i = static_cast<size_t>(pointer / 2);
  if (i >= entries_.size()) entries_.resize(std::max(i + 1, entries_.size() * 2));
  return &entries_[i];
}

void EntityTally::walked(int32_t pointer, const DirectoryData& dd) {
  Entry* e = at(pointer);
  if (e == nullptr) return;
  e->type = dd.TYP;
  e->ST1 = dd.ST1;
  e->ST2 = dd.ST2;
  e->walked = true;
}

void EntityTally::reached(int32_t pointer) {
  if (Entry* e = at(pointer)) e->reached = true;
}

void EntityTally::wrote(int32_t pointer) {
  if (Entry* e = at(pointer)) e->wrote = true;
}

std::map<int32_t, EntityCounts> EntityTally::counts(const Options& opt) const {
  std::map<int32_t, EntityCounts> out;
  for (const Entry& e : entries_) {
    if (!e.walked) continue;
    EntityCounts& c = out[e.type];
    ++c.total;
    if (e.wrote) {
      ++c.converted;
    } else if (left_out_blanked(e.ST1, opt)) {
      ++c.blanked;
    } else if (!type_drawn(e.type, opt).drawn) {
      ++c.skipped;
    } else if (left_to_parents(e.ST2, opt) && !e.reached) {
      ++c.dependent;
    } else {
      ++c.empty;
    }
  }
  return out;
}

}  // namespace tavrin
