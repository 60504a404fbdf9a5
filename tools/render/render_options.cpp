/*
 * Turns the command line into a RenderOptions in one pass from left to right. ParseRenderOptions
 * matches each argument against the known options and pulls an option's value from the argument
 * after it. SplitAssignment and ParseNumber take the values of --set and --ramp apart, with
 * IsPlainDecimal deciding what counts as a number. Whatever is malformed throws std::runtime_error
 * at once, so a caller gets either a complete result or one message. Parameter names and paths are
 * passed on as text, without a check that they exist.
 */
#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace cranzel::render {

// The defaults named here are set in RenderOptions (format kVst3, blockSize 512), so a change
// there needs the same change in this text.
const char* const kRenderUsage =
    "usage: cranzel-render [options] [INPUT]\n"
    "Renders an audio file (mono or stereo WAV, FLAC or AIFF) through the Cranzel VST 3 (or CLAP) plug-in,\n"
    "or a generated demo signal when no INPUT is given.\n"
    "\n"
    "  -o, --output FILE     where to write the result (.wav, .flac or .aiff); a .wav past 4 GiB is\n"
    "                        written as RF64, the 64-bit WAV that readers take as WAV\n"
    "      --force           replace the output file even when it is read-only\n"
    "      --allow-short     exit with 0 when the input ends before its header says (still warned)\n"
    "      --format FORMAT   vst3 (the default) or clap\n"
    "      --bundle PATH     the plug-in bundle, or the .clap module with --format clap (default:\n"
    "                        Cranzel.vst3 or Cranzel/Cranzel.clap beside this program, then in ~/.vst3 or ~/.clap)\n"
    "      --set NAME=VALUE  set a parameter in its own units, e.g. --set \"Gate Rate=25\" (repeatable)\n"
    "      --ramp NAME=A:B   automate a parameter from A to B over the whole file (repeatable)\n"
    "      --block N         host block size in frames (default 512)\n"
    "      --list            list the plug-in's parameters and exit\n"
    "  -q, --quiet           no progress bar\n"
    "  -h, --help            this text\n"
    "      --version         the version of cranzel-render and the plug-in it ships with\n";

namespace {
// True for a plain decimal number: an optional sign, digits with an optional point
// (at least one digit in all) and an optional decimal exponent. strtod alone would
// also take hexadecimal ("0x10" as 16) and the words inf and nan.
bool IsPlainDecimal(std::string_view text) {
    // A single cursor moves over the text; each part of the number advances it, and the text is a
    // number only if the cursor ends up past the last character.
    std::size_t i = 0;
    const auto digits = [&] {
        // Returns how many digits were passed, which may be none; the callers decide whether that
        // is acceptable.
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" have none and fail.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent mark needs digits after it: "1e" and "1e+" are refused here, where strtod
        // would quietly read them as 1.
        if (digits() == 0) return false;
    }
    // Leftover characters refuse the text: "25Hz" stops at index 2 of 4.
    return i == text.size();
}

// A number in a parameter's own units, as the user wrote it: leading and trailing
// spaces and one trailing "%" ("80%" reads as 80 for a percentage) are allowed.
ParameterValue ParseNumber(const std::string& text, const std::string& what) {
    std::string_view number = text;
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    // Only one "%" goes, and the loop after it removes spaces that stood before it: "80 % "
    // becomes "80", while "80%%" keeps a "%" and is refused.
    if (!number.empty() && number.back() == '%') number.remove_suffix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    const std::string plain(number);
    if (!IsPlainDecimal(plain)) throw std::runtime_error(what + ": '" + text + "' is not a number");
    // strtod sets errno on a range error but never clears it, so an older ERANGE would otherwise
    // refuse a good number. With it cleared, "1e999" is refused for its size.
    errno = 0;
    const double value = std::strtod(plain.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(value)) throw std::runtime_error(what + ": '" + text + "' is not a number");
    // The text kept is the trimmed one, so " 2.50% " gives the value 2.5 with the text "2.50".
    return {value, plain};
}

// Splits at the first "=", so a name cannot contain one. An empty name is refused here; an empty
// value is let through and fails later in ParseNumber.
std::pair<std::string, std::string> SplitAssignment(const std::string& text, const char* option) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw std::runtime_error(std::string(option) + " expects NAME=VALUE, got '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}
}  // namespace

// An option given twice keeps its last value, except that --set and --ramp add up in the order
// given. --help and --version only set a flag: the remaining arguments are still read, and a
// malformed one still throws.
RenderOptions ParseRenderOptions(int argc, char** argv) {
    RenderOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the loop's own index, so the value is not read again as an option. It is taken
        // as it stands, even when it begins with "-".
        auto value = [&](const char* option) -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(std::string(option) + " needs a value");
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "-o" || arg == "--output") {
            options.output = value("--output");
        } else if (arg == "--format") {
            const std::string format = value("--format");
            if (format == "vst3")
                options.format = PluginFormat::kVst3;
            else if (format == "clap")
                options.format = PluginFormat::kClap;
            else
                throw std::runtime_error("--format expects vst3 or clap, got '" + format + "'");
        } else if (arg == "--bundle") {
            options.bundle = value("--bundle");
        } else if (arg == "--set") {
            auto [name, number] = SplitAssignment(value("--set"), "--set");
            options.settings.push_back({name, ParseNumber(number, name)});
        } else if (arg == "--ramp") {
            auto [name, range] = SplitAssignment(value("--ramp"), "--ramp");
            const auto colon = range.find(':');
            if (colon == std::string::npos)
                throw std::runtime_error("--ramp expects NAME=FROM:TO, got '" + name + "=" + range + "'");
            // The split is at the first colon and each end is parsed by itself: "10%:80%" gives 10
            // and 80, while "1:2:3" fails on "2:3".
            options.ramps.push_back(
                {name, ParseNumber(range.substr(0, colon), name), ParseNumber(range.substr(colon + 1), name)});
        } else if (arg == "--block") {
            const std::string text = value("--block");
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            // The end pointer refuses empty text and trailing characters such as "512x". A number
            // too large for long comes back as the largest or smallest long, which the range check
            // refuses.
            if (end == text.c_str() || *end != '\0' || n < 1 || n > 65536)
                throw std::runtime_error("--block expects a frame count from 1 to 65536, got '" + text + "'");
            options.blockSize = static_cast<int>(n);
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--allow-short") {
            options.allowShort = true;
        } else if (arg == "-q" || arg == "--quiet") {
            // A lone "-" is not treated as an option and goes on to be the input name.
            options.quiet = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            throw std::runtime_error("unknown option '" + arg + "' (see --help)");
        } else if (options.input) {
            throw std::runtime_error("more than one input file given ('" + *options.input + "', '" + arg + "')");
        } else {
            options.input = arg;
        }
    }
    return options;
}

}  // namespace cranzel::render
