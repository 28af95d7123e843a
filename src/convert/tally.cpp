#include "convert/tally.hpp"

#include <algorithm>
#include <iterator>

namespace tavrin {

namespace {

// Types the dispatcher draws whatever the extension options say.
constexpr int32_t kDrawn[] = {100, 106, 110, 112, 116, 212, 214};
// Structures: drawn through their children, unless +D converts the children
// at top level.
constexpr int32_t kStructures[] = {102, 202, 206, 210, 216, 218, 220, 222, 230, 408};
constexpr int32_t kDrawing[] = {404, 410, 402, 412, 414, 228};
constexpr int32_t kCurves[] = {126, 104, 130, 141, 142, 143, 144,
                               108, 186, 514, 510, 508, 504, 502};
// Those of them that draw through their curves, as structures do.
constexpr int32_t kCurveStructures[] = {108, 141, 142, 143, 144, 186, 510, 514};

template <size_t N>
bool among(const int32_t (&types)[N], int32_t type) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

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
  if (among(kDrawn, type)) return {true, nullptr};
  if (among(kStructures, type)) {
    if (opt.foutdep != 0) return {false, nullptr};
    if (type == 408 && opt.fsubfig == 0) return {false, "+S"};
    return {true, nullptr};
  }
  if (among(kDrawing, type)) return {opt.drawing, "--drawing"};
  if (among(kCurves, type)) {
    if (opt.curves && opt.foutdep != 0 && among(kCurveStructures, type)) return {false, nullptr};
    return {opt.curves, "--curves"};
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
    } else if (opt.foutblk == 0 && e.ST1 != 0) {
      ++c.blanked;
    } else if (!type_drawn(e.type, opt).drawn) {
      ++c.skipped;
    } else if (opt.foutdep == 0 && (e.ST2 == 1 || e.ST2 == 3) && !e.reached) {
      ++c.dependent;
    } else {
      ++c.empty;
    }
  }
  return out;
}

}  // namespace tavrin
