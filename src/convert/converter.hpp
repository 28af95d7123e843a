#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "convert/options.hpp"
#include "convert/tally.hpp"
#include "dxf/dxf_writer.hpp"
#include "geom/adaptive.hpp"
#include "geom/matrix_cache.hpp"
#include "geom/nurbs.hpp"
#include "geom/trans.hpp"
#include "igs/diagnostics.hpp"
#include "igs/directory.hpp"
#include "igs/iges_file.hpp"
#include "igs/vector.hpp"

namespace tavrin {

// An angular dimension's vertex and the index of the leader being converted
// (0 for the first leader, anything else for the second).
struct AXYZ {
  int16_t a = 0;
  XYZ xyz;
};

// Converts IGES entities into DXF entity records: the dispatcher over the
// entity types and one member group per converter family. The reader has a
// single parameter cursor, so every case reads all the parameters it needs
// before it converts another entity.
class Converter {
 public:
  // Nesting limits of structures: the chain of pointers being converted and
  // the child conversions one top-level entry may cause.
  static constexpr size_t kMaxNesting = 100;
  static constexpr int64_t kMaxNestedCalls = 1000000;
  // The default work bound of a file: this many units at least, and this
  // many per byte of input.
  static constexpr int64_t kMinWorkBound = 200000000;
  static constexpr int64_t kWorkPerByte = 100;

  // Sets the work bound of igs: the options' one, or else the default.
  // tally, when given, receives which entries parents reached and which
  // wrote records. Under --aci the converter is the writer's colour lookup
  // while it lives.
  Converter(const Options& opt, IgesFile& igs, DxfWriter& dxf, const Diagnostics& diag,
            EntityTally* tally = nullptr);
  // A converter of the same file under the same options that writes to dxf
  // and reports to diag, without a tally; the entries that parent marked as
  // parameter-space curves stay skipped. A dry run that measures what
  // parent would draw.
  Converter(const Converter& parent, DxfWriter& dxf, const Diagnostics& diag);
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { dxf_.set_colour_lookup(nullptr); }

  // Converts one top-level directory entry (the whole-document walk calls it).
  void convert_top(const DirectoryData& dd, int32_t ddp);

  // Marks every entry that a surface reaches as a curve of its parameter
  // space (a 142's B curve, the parameter-space curves of a 141 or a 508, and
  // the members of those that are composite curves); the conversion then
  // skips them wherever they are met. Runs before the walk, under --curves.
  void mark_parameter_curves();

  // The view in force: the view of the run (-V), or from set_sheet_view to
  // reset_view the placement on a drawing sheet.
  void set_sheet_view(const Trans& view) {
    view_ = view;
    on_sheet_ = true;
  }
  void reset_view() {
    view_ = opt_.viewpnt;
    on_sheet_ = false;
  }

  // The line font and colour of one view that every entity converted gets
  // until they are cleared (a view's own attributes); `font` and `color`
  // say which of the two are given.
  struct ViewAttributes {
    bool font = false;
    int32_t LFP = 0;
    bool color = false;
    int32_t COL = 0;
  };
  void set_view_attributes(const ViewAttributes& a) { attributes_ = a; }
  void clear_view_attributes() { attributes_ = ViewAttributes{}; }

  // tr after the transformation matrix at ddp, through the matrix cache.
  Trans get_trans(const Trans& tr, int32_t ddp) { return cache_.get_trans(igs_, diag_, tr, ddp); }

 private:
  // The matrix tr followed by the view in force.
  Trans trview(const Trans& tr) const { return multrans(view_, tr); }

  // Converts one entity with the matrix accumulated so far; axyz is set only
  // for the leaders of an angular dimension.
  void tavrin2(const DirectoryData& dd, const Trans& tr0, const AXYZ* axyz);

  // Converts the entity at directory pointer ddp; 0 is skipped silently.
  void tavrin3(int32_t ddp, const Trans& tr0, const AXYZ* axyz);
  // Reads n pointers from the current parameter data, then converts each.
  void tavrin3n(int n, const Trans& tr0);
  // Converts the subfigure definition at ddp, moved by v0 and scaled by scale.
  void outsubfig(int32_t ddp, const Trans& tr, XYZ v0, double scale);

  // An arc about v0 from v1 counter-clockwise to v2 (all unmapped), or the
  // full circle when v1 and v2 coincide: ARC/CIRCLE when tr keeps the XY
  // plane, else a polyline cut to the tolerance.
  void outcircle(XYZ v0, XYZ v1, XYZ v2, const DirectoryData& dd, const Trans& tr);

  // The entry itself, or a copy in `shown` with the view's attributes.
  const DirectoryData& with_view_attributes(const DirectoryData& entry,
                                            DirectoryData& shown) const {
    if (!attributes_.font && !attributes_.color) return entry;
    shown = entry;
    if (attributes_.font) shown.LFP = attributes_.LFP;
    if (attributes_.color) shown.COL = attributes_.COL;
    return shown;
  }

  // Whether arcs and texts keep their form under tr. On a drawing sheet,
  // where views are shifted to their place, an x or y translation keeps
  // it; elsewhere any such translation counts against the form, as the DOS
  // program counts it.
  int plane_kept(const Trans& tr) const { return on_sheet_ ? keeps_xy_plane(tr) : rotxyp(tr); }

  // Entry of a child into the nesting chain; false when it must be skipped.
  bool enter_child(int32_t ddp);
  // Notes in the tally that the entry at ddp wrote a record when the
  // writer's count has grown past before.
  void note_written(int32_t ddp, int64_t before);
  // Under --aci, the writer's colour lookup: the colour definition that the
  // (negative) colour number col points to, read without moving the cursor
  // (the writer asks in the middle of an entity). A pointer to anything but
  // a well-formed colour definition gives none, and one message per file.
  std::optional<ColourPercent> colour_definition(int32_t col);

  void convert_point(const DirectoryData& dd, const Trans& tr);
  void convert_line(const DirectoryData& dd, const Trans& tr);
  void convert_copious(const DirectoryData& dd, const Trans& tr);
  void convert_arc(const DirectoryData& dd, const Trans& tr);
  void convert_spline(const DirectoryData& dd, const Trans& tr);
  void convert_note(const DirectoryData& dd, const Trans& tr);
  void convert_leader(const DirectoryData& dd, const Trans& tr, const AXYZ* axyz);

  void convert_composite(const Trans& tr);
  void convert_angular_dimension(const Trans& tr);
  void convert_label(const Trans& tr);
  void convert_sectioned_area(const Trans& tr);
  void convert_instance(const Trans& tr);

  // Extensions (--drawing).
  void convert_copious_form(const DirectoryData& dd, const Trans& tr, int ip, int n);
  void convert_symbol(const Trans& tr);
  void convert_rect_array(const Trans& tr);
  void convert_circ_array(const Trans& tr);
  // The copies of an array's base at the selected places.
  struct ArrayLayout;
  void place_array_copies(const Trans& tr, const ArrayLayout& layout);

  // A list of n pointers read from the parameter data.
  std::vector<int32_t> read_pointers(int n);

  // Curves of modern models, under --curves only.
  void convert_bspline(const DirectoryData& dd, const Trans& tr);
  void convert_conic(const DirectoryData& dd, const Trans& tr);
  void convert_offset(const DirectoryData& dd, const Trans& tr);
  // Bounded plane 108, boundary 141, curve on a surface 142, bounded surface
  // 143, trimmed surface 144: the model-space curves of their boundaries.
  void convert_boundary(const DirectoryData& dd, const Trans& tr);
  // BRep solid 186: the curve of every edge of its edge lists once; shell
  // 514, face 510: the curve of each edge that their loops use, once.
  void convert_brep(const DirectoryData& dd, const Trans& tr);

  // Reads the rational B-spline whose type number has been read; false when
  // its counts do not fit its parameter records or run past them.
  bool read_nurbs(const DirectoryData& dd, NurbsCurve& c);
  // Whether n more parameters can be in the entity's plc records.
  static bool fits(const DirectoryData& dd, int64_t n);
  // Draws a curve through the polyline writer, cut to the tolerance; point(t)
  // gives output coordinates, and each point counts `work` units of work on
  // the file (about its cost in parameter reads). `wrong` is the message for
  // a curve that gives points that are not finite.
  template <class PointFn>
  void out_curve(PointFn&& point, const std::vector<double>& breaks, int samples, int work,
                 const DirectoryData& dd, const char* wrong) {
    const auto counted = [&](double t) {
      igs_.add_work(work);
      return point(t);
    };
    write_curve(flatten_adaptive(counted, breaks, opt_.dvscale, samples, vertices_), dd, wrong);
  }
  // Writes the polyline of vertices_ when the flattening that made it ended
  // with kDone, and its message otherwise.
  void write_curve(FlattenStatus status, const DirectoryData& dd, const char* wrong);
  // The work of one point of a B-spline of degree m: de Boor's scheme takes
  // about m^2 steps.
  static int nurbs_work(int m) { return 1 + m * m / 2; }
  // Converts the child curves of a list, 0 skipped; when one pointer is not
  // a positive odd number inside the directory, or one on the nesting chain,
  // nothing is converted and the message is `wrong`.
  void convert_curve_list(const std::vector<int32_t>& curves, const Trans& tr, const char* wrong);
  bool parameter_curve(int32_t ddp) const {
    return !parameter_curves_.empty() && parameter_curves_.count(ddp) != 0;
  }

  const Options& opt_;
  IgesFile& igs_;
  DxfWriter& dxf_;
  const Diagnostics& diag_;
  EntityTally* tally_;
  MatrixCache cache_;
  bool colour_reported_ = false;
  // The attribute record of the text frames: layer TAVRIN, no colour.
  DirectoryData ddNORG_;
  std::vector<int32_t> chain_;
  int64_t nested_calls_ = 0;
  std::unordered_set<int32_t> parameter_curves_;
  std::vector<XYZ> vertices_;
  // Messages given once per file.
  bool told_no_model_curve_ = false;
  bool told_conic_ends_ = false;
  Trans view_;
  bool on_sheet_ = false;
  ViewAttributes attributes_;
};

}  // namespace tavrin
