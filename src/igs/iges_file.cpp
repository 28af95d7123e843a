#include "igs/iges_file.hpp"

#include <cstring>
#include <string_view>

#include "igs/numbers.hpp"

namespace tavrin {

namespace {

// Columns first..last (1-based) of a record as a field of at most 8
// characters, ending early at a NUL as a C string copy would.
std::string_view field(const char* rec, int first, int last) {
  const char* p = rec + first - 1;
  const size_t n = static_cast<size_t>(last - first + 1);
  const void* nul = std::memchr(p, '\0', n);
  return {p, nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : n};
}

template <typename T>
void take(const char* rec, int first, int last, T& out) {
  int32_t v = 0;
  if (scan_int(field(rec, first, last), v)) out = static_cast<T>(v);
}

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == ' ';
}

}  // namespace

bool IgesFile::read_record(char* buf, int limit) {
  std::memset(buf, 0, 83);
  return src_.read_line(buf, limit) > 0;
}

void IgesFile::seek_or_abort(int64_t pos) {
  if (!src_.seek(pos)) diag_.errabort("Wrong Directory-Sec-Pointer");
}

void IgesFile::locate_directory() {
  src_.seek(0);
  if (!read_record(ddbuf_, 80)) diag_.errabort("FILE is wrong format");
  const int c1 = src_.read_byte();
  if (c1 != '\r' && c1 != '\n') {
    linelength_ = 80;
  } else {
    const int c2 = src_.read_byte();
    linelength_ = (c2 != '\r' && c2 != '\n') ? 81 : 82;
  }
  src_.seek(0);
  for (;;) {
    if (!read_record(ddbuf_, linelength_)) {
      diag_.errabort("Not Exist Directory Section in Input-file");
    }
    const char letter = ddbuf_[72];
    if (letter == 'D') break;
    if (letter != 'S' && letter != 'G') diag_.errabort("Wrong IGES-Format");
  }
  ddpos_ = src_.tell() - linelength_;
  dd_located_ = true;
}

DirectoryData IgesFile::get_dd(int32_t ddp) {
  if (!dd_located_) locate_directory();
  DirectoryData dd;
  if (ddp % 2 != 1) diag_.errabort("Directory-Data-Pointer is even");
  seek_or_abort(ddpos_ + (int64_t{ddp} - 1) * linelength_);
  if (!read_record(ddbuf_, linelength_)) return dd;
  if (ddbuf_[72] != 'D') return dd;

  take(ddbuf_, 1, 8, dd.TYP);
  take(ddbuf_, 9, 16, dd.PDP);
  take(ddbuf_, 17, 24, dd.STR);
  take(ddbuf_, 25, 32, dd.LFP);
  take(ddbuf_, 33, 40, dd.LVL);
  take(ddbuf_, 41, 48, dd.VIW);
  take(ddbuf_, 49, 56, dd.TFM);
  take(ddbuf_, 57, 64, dd.LDA);
  take(ddbuf_, 65, 66, dd.ST1);
  take(ddbuf_, 67, 68, dd.ST2);
  take(ddbuf_, 69, 70, dd.ST3);
  take(ddbuf_, 71, 72, dd.ST4);
  take(ddbuf_, 74, 80, dd.SQN);

  int32_t second_type = 0;
  const bool have_second = read_record(ddbuf_, linelength_);
  if (!have_second || !scan_int(field(ddbuf_, 1, 8), second_type) || second_type != dd.TYP) {
    diag_.errmsg("Entity Type Number do not match");
  }
  if (!have_second) return dd;
  take(ddbuf_, 9, 16, dd.WGT);
  take(ddbuf_, 17, 24, dd.COL);
  take(ddbuf_, 25, 32, dd.PLC);
  take(ddbuf_, 33, 40, dd.FRM);
  take(ddbuf_, 41, 48, dd.R16);
  take(ddbuf_, 49, 56, dd.R17);
  take(ddbuf_, 57, 64, dd.LBL);
  take(ddbuf_, 65, 72, dd.SSN);
  return dd;
}

void IgesFile::set_pd(int32_t pdp, int32_t plc) {
  if (!pd_located_) {
    src_.seek(0);
    for (;;) {
      if (!read_record(buf_, linelength_)) {
        diag_.errabort("Not Exist Parmeter Section in Input-file");
      }
      if (buf_[72] == 'P') break;
    }
    pdpos_ = src_.tell() - linelength_;
    pd_located_ = true;
  }
  if (pdp <= 0) diag_.errabort("Parameter Data Pointer is 0");
  linecount_ = plc;
  clmpos_ = 81;
  seek_or_abort(pdpos_ + (int64_t{pdp} - 1) * linelength_);
}

double IgesFile::getdd_pd() {
  char cc[81];
  int n = 0;
  for (;;) {
    if (n == 80) diag_.errabort("Parameter Format error");
    if (clmpos_ >= 64) {
      if (--linecount_ < 0) {
        linecount_ = -1;
        return 0.0;
      }
      if (!read_record(buf_, linelength_)) diag_.errabort("end of file");
      clmpos_ = 0;
    }
    char c = buf_[clmpos_++];
    if (c == 'D') c = 'E';
    if (!is_number_char(c)) break;
    cc[n++] = c;
  }
  cc[n] = '\0';
  double v = 0.0;
  scan_double(cc, v);
  return v;
}

double IgesFile::getd_pd() {
  const double v = getdd_pd();
  if (buf_[clmpos_ - 1] == 'H') diag_.errmsg("Wrong data type (number)");
  return v;
}

std::string IgesFile::gets_pd() {
  int n = to_int(getdd_pd());
  pdstr_[0] = '\0';
  if (n == 0) return {};
  if (n < 0) {
    diag_.errmsg("Wrong data type (string)");
    return {};
  }
  if (buf_[clmpos_ - 1] != 'H') diag_.errmsg("Wrong data type (string)");
  if (n > 1000) {
    diag_.errmsg("Strings is too long");
    n = 1000;
  }
  for (int i = 0; i <= n; ++i) {
    if (clmpos_ >= 64) {
      if (!read_record(buf_, linelength_)) diag_.errabort("end of file");
      clmpos_ = 0;
      if (--linecount_ < 0) diag_.errabort("line over");
    }
    const char c = buf_[clmpos_++];
    if (i < n) pdstr_[i] = c;
  }
  pdstr_[n] = '\0';
  return std::string(pdstr_);
}

XYZ IgesFile::getxyz() {
  XYZ p;
  p.x = getd_pd();
  p.y = getd_pd();
  p.z = getd_pd();
  return p;
}

XYZ IgesFile::getxy(double z) {
  XYZ p;
  p.x = getd_pd();
  p.y = getd_pd();
  p.z = z;
  return p;
}

ABCXYZ IgesFile::getabcxyz() {
  ABCXYZ p;
  double* fields[] = {&p.ax, &p.bx, &p.cx, &p.dx, &p.ay, &p.by,
                      &p.cy, &p.dy, &p.az, &p.bz, &p.cz, &p.dz};
  for (double* f : fields) *f = getd_pd();
  return p;
}

}  // namespace tavrin
