#include "dxf/dxf_writer.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dxf/number_format.hpp"

namespace tavrin {

namespace {

// Line-type descriptions of the LTYPE table, Shift-JIS bytes with their UTF-8
// reading above each.
// clang-format off
// 実線
constexpr const char* kSolid = "\x8e\xc0\x90\xfc";
// 破線
constexpr const char* kDashed = "\x94j\x90\xfc";
// 二点鎖線
constexpr const char* kPhanto = "\x93\xf1\x93_\x8d\xbd\x90\xfc";
// 一点鎖線
constexpr const char* kCenter = "\x88\xea\x93_\x8d\xbd\x90\xfc";
// 点線
constexpr const char* kDotted = "\x93_\x90\xfc";
// clang-format on

constexpr const char* kLineTypes[] = {"SOLID", "DASHED", "PHANTO", "CENTER", "DOTTED"};

struct LineTypeEntry {
  const char* name;
  const char* description;
  const char* count;
  const char* length;
  std::vector<const char*> elements;
};

const LineTypeEntry kLineTypeTable[] = {
    {"SOLID", kSolid, "     0", "0.0", {}},
    {"DASHED", kDashed, "     2", "2.5", {"1.25", "-1.25"}},
    {"PHANTO", kPhanto, "     6", "10.0", {"3.25", "-1.25", "1.25", "-1.25", "1.25", "-1.25"}},
    {"CENTER", kCenter, "     4", "10.0", {"6.25", "-1.25", "1.25", "-1.25"}},
    {"DOTTED", kDotted, "     2", "2.5", {"0.625", "-1.875"}},
};

// The room a group code takes: "%3d" of any int and CR LF.
constexpr size_t kMaxCode = 16;

// Writes the group code as "%3d\r\n" writes it and returns the end.
char* put_code(char* out, int code) {
  if (code < 0 || code > 999) return out + std::snprintf(out, kMaxCode, "%3d\r\n", code);
  out[0] = code >= 100 ? static_cast<char>('0' + code / 100) : ' ';
  out[1] = code >= 10 ? static_cast<char>('0' + code / 10 % 10) : ' ';
  out[2] = static_cast<char>('0' + code % 10);
  out[3] = '\r';
  out[4] = '\n';
  return out + 5;
}

}  // namespace

DxfWriter::DxfWriter(OutputSink& sink, bool foutply, bool foutext, DxfExtensions ext)
    : sink_(sink), buf_(kChunk + kSlack), foutply_(foutply), foutext_(foutext), ext_(ext) {}

void DxfWriter::put(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), buf_.size() - used_);
    std::memcpy(buf_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
    if (used_ >= kChunk) flush();
  }
}

void DxfWriter::flush() {
  if (used_ == 0) return;
  sink_.write(std::string_view(buf_.data(), used_));
  used_ = 0;
}

void DxfWriter::salvage() noexcept {
  sink_.salvage(std::string_view(buf_.data(), used_));
  used_ = 0;
}

void DxfWriter::put_line(std::string_view value) {
  // Most values are short and hold no line feed: straight into the slack.
  if (value.size() <= kSlack / 2 && value.find('\n') == std::string_view::npos) {
    char* end = buf_.data() + used_;
    if (!value.empty()) std::memcpy(end, value.data(), value.size());
    end += value.size();
    *end++ = '\r';
    *end++ = '\n';
    used_ = static_cast<size_t>(end - buf_.data());
    if (used_ >= kChunk) flush();
    return;
  }
  for (;;) {
    const void* lf = std::memchr(value.data(), '\n', value.size());
    if (!lf) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - value.data());
    put(value.substr(0, at));
    put("\r\n");
    value.remove_prefix(at + 1);
  }
  put(value);
  put("\r\n");
}

// Below kChunk bytes are in use between calls, so a group code with a short
// value, or with a number, always fits in the slack.
void DxfWriter::group(int code, std::string_view value) {
  if (code == 0 && in_entities_ && ext_.count_records) count_record(value);
  used_ = static_cast<size_t>(put_code(buf_.data() + used_, code) - buf_.data());
  put_line(value);
}

// A number holds no line feed, so its group is composed in place in one piece.
void DxfWriter::group_real(int code, double value) {
  static_assert(kMaxCode + kMaxFixed + 2 <= kSlack);
  char* end = put_f(put_code(buf_.data() + used_, code), value);
  *end++ = '\r';
  *end++ = '\n';
  used_ = static_cast<size_t>(end - buf_.data());
  if (used_ >= kChunk) flush();
}

void DxfWriter::group_int(int code, int32_t value) {
  char* const start = put_code(buf_.data() + used_, code);
  char* end = std::to_chars(start, start + 16, value).ptr;
  *end++ = '\r';
  *end++ = '\n';
  used_ = static_cast<size_t>(end - buf_.data());
  if (used_ >= kChunk) flush();
}

void DxfWriter::count_record(std::string_view kind) {
  if (kind != "SEQEND") ++entity_records_;
  if (last_kind_ < records_.size() && records_[last_kind_].first == kind) {
    ++records_[last_kind_].second;
    return;
  }
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].first == kind) {
      ++records_[i].second;
      last_kind_ = i;
      return;
    }
  }
  last_kind_ = records_.size();
  records_.emplace_back(std::string(kind), 1);
}

void DxfWriter::extents_text(std::string& out, XYZ max, XYZ min, bool final) const {
  auto value = [&](double v) {
    if (final) return format_extent(v);
    char b[64];
    std::snprintf(b, sizeof b, "%15.6f", v);
    return std::string(b);
  };
  out += "  9\r\n$EXTMAX\r\n 10\r\n" + value(max.x) + "\r\n 20\r\n" + value(max.y) + "\r\n 30\r\n" +
         value(max.z) + "\r\n";
  out += "  9\r\n$EXTMIN\r\n 10\r\n" + value(min.x) + "\r\n 20\r\n" + value(min.y) + "\r\n 30\r\n" +
         value(min.z) + "\r\n";
}

void DxfWriter::out_head_sec() {
  if (!foutext_ && !ext_.r12) return;
  group(0, "SECTION");
  group(2, "HEADER");
  if (ext_.r12) {
    group(9, "$ACADVER");
    group(1, "AC1009");
    group(9, "$DWGCODEPAGE");
    group(3, "ANSI_932");
  }
  if (!foutext_) {
    group(0, "ENDSEC");
    return;
  }
  extpos_ = sink_.tell() + static_cast<int64_t>(used_);
  std::string placeholder;
  extents_text(placeholder, XYZ{0.0, 0.0, 0.0}, XYZ{420.0, 297.0, 0.0}, false);
  put(placeholder);
  group(0, "ENDSEC");
  extmax_ = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  extmin_ = {DBL_MAX, DBL_MAX, DBL_MAX};
  any_point_ = false;
}

void DxfWriter::out_table_sec() {
  group(0, "SECTION");
  group(2, "TABLES");
  group(0, "TABLE");
  group(2, "LTYPE");
  group(70, "     5");
  for (const LineTypeEntry& e : kLineTypeTable) {
    group(0, "LTYPE");
    group(2, e.name);
    group(3, e.description);
    group(72, "    65");
    group(73, e.count);
    group(40, e.length);
    for (const char* element : e.elements) group(49, element);
  }
  group(0, "ENDTAB");
}

void DxfWriter::out_layer_table(std::span<const int32_t> levels) {
  group(0, "TABLE");
  group(2, "LAYER");
  char count[16];
  std::snprintf(count, sizeof count, "%6d", static_cast<int>(levels.size() + 1));
  group(70, count);
  for (int32_t level : levels) {
    group(0, "LAYER");
    group(2, std::to_string(level));
  }
  group(0, "LAYER");
  group(2, "TAVRIN");
  group(0, "ENDTAB");
  group(0, "ENDSEC");
}

void DxfWriter::out_entit_sec() {
  group(0, "SECTION");
  group(2, "ENTITIES");
  in_entities_ = true;
}

void DxfWriter::out_end() {
  in_entities_ = false;
  group(0, "ENDSEC");
  group(0, "EOF");
  flush();
  if (!foutext_ || !any_point_) return;
  std::string final_text;
  extents_text(final_text, extmax_, extmin_, true);
  sink_.patch(extpos_, final_text);
}

void DxfWriter::setext(XYZ a) {
  any_point_ = true;
  if (a.x > extmax_.x) extmax_.x = a.x;
  if (a.y > extmax_.y) extmax_.y = a.y;
  if (a.z > extmax_.z) extmax_.z = a.z;
  if (a.x < extmin_.x) extmin_.x = a.x;
  if (a.y < extmin_.y) extmin_.y = a.y;
  if (a.z < extmin_.z) extmin_.z = a.z;
  if (!drawn_.any) {
    drawn_ = {true, a, a};
    return;
  }
  drawn_.max = {std::max(drawn_.max.x, a.x), std::max(drawn_.max.y, a.y),
                std::max(drawn_.max.z, a.z)};
  drawn_.min = {std::min(drawn_.min.x, a.x), std::min(drawn_.min.y, a.y),
                std::min(drawn_.min.z, a.z)};
}

void DxfWriter::header_point(XYZ a) {
  const Box keep = drawn_;
  xyzoutput0(a);
  drawn_ = keep;
}

int DxfWriter::colour_index(int32_t col) {
  if (col >= 0) return aci_of_iges_colour(col);
  const auto [it, added] = colours_.try_emplace(col, 0);
  if (!added || !colour_lookup_) return it->second;
  const std::optional<ColourPercent> c = colour_lookup_(col);
  if (!c) return 0;
  const int aci = nearest_aci(
      {channel_from_percent(c->r), channel_from_percent(c->g), channel_from_percent(c->b)});
  colours_[col] = aci;
  return aci;
}

void DxfWriter::atroutput(const DirectoryData& dd) {
  if (dd.LFP >= 1 && dd.LFP <= 5) group(6, kLineTypes[dd.LFP - 1]);
  if (ext_.aci) {
    if (const int aci = colour_index(dd.COL); aci != 0) group_int(62, aci);
  } else if (dd.COL >= 1 && dd.COL <= 8) {
    group_int(62, dd.COL);
  }
  if (dd.LVL >= 0) {
    group_int(8, dd.LVL);
  } else if (dd.LVL == kProgramLevel) {
    group(8, "TAVRIN");
  }
}

void DxfWriter::xyzoutput0(XYZ a) {
  setext(a);
  group_real(10, a.x);
  group_real(20, a.y);
  group_real(30, a.z);
}

void DxfWriter::xyzoutput1(XYZ a) {
  setext(a);
  group_real(11, a.x);
  group_real(21, a.y);
  group_real(31, a.z);
}

void DxfWriter::outpoint(XYZ v0, const DirectoryData& dd) {
  group(0, "POINT");
  atroutput(dd);
  xyzoutput0(v0);
}

void DxfWriter::outline(XYZ v0, XYZ v1, const DirectoryData& dd) {
  group(0, "LINE");
  atroutput(dd);
  xyzoutput0(v0);
  xyzoutput1(v1);
}

void DxfWriter::polyoutput(int ss, XYZ v, const DirectoryData& dd) {
  if (foutply_) {
    switch (ss) {
      case 0:
        polyline_ = Polyline::kStarted;
        group(0, "POLYLINE");
        group(66, "1");
        atroutput(dd);
        header_point(v);
        return;
      case 1:
        group(0, "VERTEX");
        xyzoutput0(v);
        return;
      case 2:
        group(0, "SEQEND");
        return;
      default:
        return;
    }
  }
  switch (ss) {
    case 0:
      polyline_ = Polyline::kStarted;
      return;
    case 1:
      if (polyline_ == Polyline::kStarted) {
        polyline_ = Polyline::kDrawing;
      } else {
        outline(last_vertex_, v, dd);
      }
      last_vertex_ = v;
      return;
    default:
      return;
  }
}

}  // namespace tavrin
