#include "cli/batch_report.hpp"

#include <iconv.h>

#include <cstring>

#include "igs/diagnostics.hpp"

namespace tavrin {

namespace {

// Appends valid UTF-8 as it is; every byte that does not begin a valid
// sequence becomes U+FFFD.
void append_utf8(std::string& out, std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (b == 0xC0 || b == 0xC1 || b > 0xF4) len = 0;
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) >> 6) == 2;
    if (!ok) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
  }
}

// Shift-JIS (code page 932) to UTF-8; bytes it cannot convert become U+FFFD.
std::string sjis_to_utf8(std::string_view s) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::string out;
    append_utf8(out, s);
    return out;
  }
  std::string out(s.size() * 3 + 4, '\0');
  char* inp = const_cast<char*>(s.data());
  size_t inleft = s.size();
  char* outp = out.data();
  size_t outleft = out.size();
  while (inleft > 0) {
    if (iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1)) break;
    if (outleft < 3) break;
    std::memcpy(outp, "\xEF\xBF\xBD", 3);
    outp += 3;
    outleft -= 3;
    ++inp;
    --inleft;
  }
  iconv_close(cd);
  out.resize(static_cast<size_t>(outp - out.data()));
  return out;
}

void append_json_string(std::string& out, std::string_view utf8) {
  out.push_back('"');
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (b < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void append_name(std::string& out, std::string_view bytes) {
  std::string utf8;
  append_utf8(utf8, bytes);
  append_json_string(out, utf8);
}

const char* result_name(BatchResult r) {
  switch (r) {
    case BatchResult::converted:
      return "converted";
    case BatchResult::skipped:
      return "skipped";
    case BatchResult::failed:
      break;
  }
  return "failed";
}

}  // namespace

std::string report_line(const BatchInput& in, const FileOutcome& outcome,
                        const std::vector<std::string>& args) {
  std::string s = "{\"input\":";
  append_name(s, in.path);
  s += ",\"output\":";
  if (in.output.empty()) {
    s += "null";
  } else {
    append_name(s, in.output);
  }
  s += ",\"status\":";
  s += outcome.result == BatchResult::failed ? "1" : "0";
  s += ",\"error\":";
  if (outcome.error.empty()) {
    s += "null";
  } else {
    append_json_string(s, sjis_to_utf8(outcome.error));
  }
  s += ",\"messages\":[";
  size_t at = 0;
  for (bool first = true; at < outcome.messages.size(); first = false) {
    size_t end = outcome.messages.find('\n', at);
    if (end == std::string::npos) end = outcome.messages.size();
    if (!first) s.push_back(',');
    append_json_string(s, sjis_to_utf8(std::string_view(outcome.messages).substr(at, end - at)));
    at = end + 1;
  }
  s += "],\"options\":[";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) s.push_back(',');
    append_name(s, args[i]);
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", outcome.seconds);
  s += "],\"seconds\":";
  s += seconds;
  s += ",\"result\":\"";
  s += result_name(outcome.result);
  s += "\"}";
  return s;
}

BatchReport::BatchReport(const std::string& path, std::vector<std::string> args)
    : args_(std::move(args)) {
  if (path.empty()) return;
  f_ = std::fopen(path.c_str(), "w");
  if (f_ == nullptr) Diagnostics::errabort("Cannot open report-file");
}

BatchReport::~BatchReport() {
  if (f_) std::fclose(f_);
}

void BatchReport::add(const BatchInput& in, const FileOutcome& outcome) {
  if (f_ == nullptr || failed_) return;
  const std::string line = report_line(in, outcome, args_) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), f_) != line.size() || std::fflush(f_) != 0) {
    failed_ = true;
  }
}

void BatchReport::close() {
  if (f_ == nullptr) return;
  const bool closed = std::fclose(f_) == 0;
  f_ = nullptr;
  if (failed_ || !closed) Diagnostics::errabort("Cannot write report-file");
}

}  // namespace tavrin
