#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace cranzel::render {

const char* const kRenderUsage =
    "usage: cranzel-render [options] [INPUT]\n"
    "Renders an audio file (mono or stereo WAV, FLAC or AIFF) through the Cranzel VST 3 plug-in,\n"
    "or a generated demo signal when no INPUT is given.\n"
    "\n"
    "  -o, --output FILE     where to write the result (.wav, .flac or .aiff)\n"
    "      --bundle PATH     the plug-in bundle (default: Cranzel.vst3 beside this program, then ~/.vst3)\n"
    "      --set NAME=VALUE  set a parameter in its own units, e.g. --set \"Gate Rate=25\" (repeatable)\n"
    "      --ramp NAME=A:B   automate a parameter from A to B over the whole file (repeatable)\n"
    "      --block N         host block size in frames (default 512)\n"
    "      --list            list the plug-in's parameters and exit\n"
    "  -q, --quiet           no progress bar\n"
    "  -h, --help            this text\n";

namespace {
double ParseNumber(const std::string& text, const std::string& what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    while (end && *end == ' ') ++end;
    if (end && *end == '%') ++end;  // "80%" reads as 80 for a percentage
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        throw std::runtime_error(what + ": '" + text + "' is not a number");
    return value;
}

std::pair<std::string, std::string> SplitAssignment(const std::string& text, const char* option) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw std::runtime_error(std::string(option) + " expects NAME=VALUE, got '" + text + "'");
    return {text.substr(0, eq), text.substr(eq + 1)};
}
}  // namespace

RenderOptions ParseRenderOptions(int argc, char** argv) {
    RenderOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* option) -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(std::string(option) + " needs a value");
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "-o" || arg == "--output") {
            options.output = value("--output");
        } else if (arg == "--bundle") {
            options.bundle = value("--bundle");
        } else if (arg == "--set") {
            auto [name, number] = SplitAssignment(value("--set"), "--set");
            options.settings.push_back({name, ParseNumber(number, name)});
        } else if (arg == "--ramp") {
            auto [name, range] = SplitAssignment(value("--ramp"), "--ramp");
            const auto colon = range.find(':');
            if (colon == std::string::npos) throw std::runtime_error("--ramp expects NAME=FROM:TO, got '" + name + "=" + range + "'");
            options.ramps.push_back({name, ParseNumber(range.substr(0, colon), name), ParseNumber(range.substr(colon + 1), name)});
        } else if (arg == "--block") {
            const std::string text = value("--block");
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str() || *end != '\0' || n < 1 || n > 65536)
                throw std::runtime_error("--block expects a frame count from 1 to 65536, got '" + text + "'");
            options.blockSize = static_cast<int>(n);
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "-q" || arg == "--quiet") {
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
