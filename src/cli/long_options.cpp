#include "cli/long_options.hpp"

#include <charconv>
#include <string>

#include "cli/arguments.hpp"
#include "igs/diagnostics.hpp"

namespace tavrin {

namespace {

template <bool Options::*Field>
void set_switch(CommandLine& cl, const LongOption&, std::string_view) {
  cl.opt.*Field = true;
}

template <bool CommandLine::*Field>
void set_program_switch(CommandLine& cl, const LongOption&, std::string_view) {
  cl.*Field = true;
}

template <std::string Options::*Field>
void set_text(CommandLine& cl, const LongOption&, std::string_view value) {
  cl.opt.*Field = std::string(value);
}

void set_full(CommandLine& cl, const LongOption&, std::string_view) {
  cl.opt.drawing = true;
  cl.opt.curves = true;
  cl.opt.r12 = true;
  cl.opt.aci = true;
  cl.opt.atomic = true;
}

// clang-format off
constexpr LongOption kLongOptions[] = {
    {"full", "", "the whole drawing for today's readers: --drawing --curves --r12 --aci --atomic",
     set_full},
    {"drawing", "", "drawings, their views and annotation laid out on the sheet",
     set_switch<&Options::drawing>},
    {"curves", "", "rational B-splines, conics, offset curves and surface boundaries",
     set_switch<&Options::curves>},
    {"r12", "", "name the release (AC1009) and code page (ANSI_932) in the HEADER",
     set_switch<&Options::r12>},
    {"aci", "", "write colours as AutoCAD colour indices, colour definitions included",
     set_switch<&Options::aci>},
    {"atomic", "", "write the DXF under a temporary name and rename it when complete",
     set_switch<&Options::atomic>},
    {"report", "FILE", "write a JSON description of the run to FILE",
     set_text<&Options::report>},
    {"help", "", "show this help and exit",
     set_program_switch<&CommandLine::show_usage>},
    {"version", "", "show the version and exit",
     set_program_switch<&CommandLine::show_version>},
};
// clang-format on

}  // namespace

std::span<const LongOption> long_options() {
  return kLongOptions;
}

void bad_value(const LongOption& option, std::string_view expects, std::string_view value) {
  Diagnostics::errabort("option --" + std::string(option.name) + " expects " +
                        std::string(expects) + ", not '" + std::string(value) + "'");
}

long long whole_number_value(const LongOption& option, std::string_view value, long long min,
                             long long max) {
  const std::string expects =
      "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  long long n = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, n);
  const bool digits_only = !value.empty() && value[0] >= '0' && value[0] <= '9';
  if (!digits_only || ec != std::errc() || ptr != end || n < min || n > max) {
    bad_value(option, expects, value);
  }
  return n;
}

bool apply_long_option(std::string_view arg, CommandLine& cl) {
  const std::string_view body = arg.substr(2);
  const size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  for (const LongOption& option : kLongOptions) {
    if (option.name != name) continue;
    const std::string dashed = "--" + std::string(option.name);
    if (option.value.empty()) {
      if (eq != std::string_view::npos) {
        Diagnostics::errabort("option " + dashed + " takes no value");
      }
      option.set(cl, option, {});
      return true;
    }
    const std::string usage = dashed + "=" + std::string(option.value);
    if (eq == std::string_view::npos || eq + 1 == body.size()) {
      Diagnostics::errabort("option " + dashed + " needs a value: " + usage);
    }
    option.set(cl, option, body.substr(eq + 1));
    return true;
  }
  return false;
}

}  // namespace tavrin
