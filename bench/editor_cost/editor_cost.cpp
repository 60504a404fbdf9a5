// editor_cost: what an open Cranzel editor costs, measured the way a user would see
// it in a task manager. Under an Xvfb of its own it opens the editor in cranzel-host
// and, once the page has loaded, measures over a fixed window the CPU (% of one core,
// all threads, from /proc/<pid>/stat) and the PSS (/proc/<pid>/smaps_rollup) of every
// editor process - the host, the browser helper and each of the browser's own
// processes - in four states:
//   rest    the editor open, nothing processed
//   tone    a tone processed in real time (the scope and the meter move)
//   hidden  the tone still running, the host's window unmapped (the editor attached)
//   floor   the same helper showing a static page: the page's markup and styles
//           without its scripts, in a second host
// It prints one table (the medians over the runs, with the ratios to the floor) and
// the time from the host's attached() to the page's first painted frame, cold (the
// first opening in a host process) and warm (later openings).
//
//   editor_cost [--seconds N] [--settle N] [--runs N] [--warm N]
//
// The figures are only as quiet as the machine: run it on an idle one.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bundle_copy.h"
#include "host_process.h"
#include "private_display.h"
#include "process_usage.h"
#include "x_observer.h"

namespace {

using namespace cranzel;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Options {
    double seconds = 10.0;  // length of each measuring window
    double settle = 5.0;    // wait after the page has loaded, and after each change of state
    int runs = 3;
    int warm = 3;  // warm openings per run
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const double value = std::atof(argv[i + 1]);
        if (value <= 0) return false;
        if (name == "--seconds")
            options.seconds = value;
        else if (name == "--settle")
            options.settle = value;
        else if (name == "--runs")
            options.runs = static_cast<int>(value);
        else if (name == "--warm")
            options.warm = static_cast<int>(value);
        else
            return false;
    }
    return argc % 2 == 1;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One state's figures: CPU % of one core and PSS in MB, per process name and in all.
struct Usage {
    std::map<std::string, double> cpu;
    std::map<std::string, double> pssMb;
    double cpuTotal = 0;
    double pssTotal = 0;
};

// The kernel's 15-character names, as a reader knows the programs.
std::string Label(const std::string& name) {
    if (name.rfind("WebKitWebProces", 0) == 0) return "WebKitWebProcess";
    if (name.rfind("WebKitNetworkPr", 0) == 0) return "WebKitNetworkProcess";
    if (name.rfind("cranzel-webview", 0) == 0) return "cranzel-webview";
    return name;
}

Usage Measure(pid_t host, double seconds) {
    const auto before = bench::SampleTree(host);
    const auto start = Clock::now();
    Sleep(seconds);
    const auto after = bench::SampleTree(host);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Usage usage;
    for (const auto& [pid, sample] : after) {
        const std::string label = Label(sample.name);
        const auto old = before.find(pid);
        const long long ticks = old == before.end() ? sample.ticks : sample.ticks - old->second.ticks;
        const double cpu = 100.0 * static_cast<double>(ticks) / static_cast<double>(bench::TicksPerSecond()) / elapsed;
        const long pss = bench::PssKb(pid);
        usage.cpu[label] += cpu;
        usage.cpuTotal += cpu;
        if (pss > 0) {
            usage.pssMb[label] += pss / 1024.0;
            usage.pssTotal += pss / 1024.0;
        }
    }
    return usage;
}

// Watches the host's window from a connection of its own: the first frame of the page
// shows the title lettering in the accent colour.
class Painting {
public:
    explicit Painting(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~Painting() {
        if (display_) XCloseDisplay(display_);
    }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

    bool Valid() const { return display_ != nullptr; }

    bool Painted(Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) return false;
        const int width = std::min(attributes.width, 420);
        const int height = std::min(attributes.height, 90);
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) return false;
        int accent = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const int r = static_cast<int>((pixel >> 16) & 0xff), g = static_cast<int>((pixel >> 8) & 0xff),
                          b = static_cast<int>(pixel & 0xff);
                if (std::abs(r - 0xff) < 40 && std::abs(g - 0xb2) < 40 && std::abs(b - 0x3e) < 50) ++accent;
            }
        XDestroyImage(image);
        return accent > 40;
    }

private:
    Display* display_;
};

// Opens the editor; the milliseconds from the command (the host's attached() runs at
// once) to the first painted frame, or nothing when it never painted.
std::optional<double> OpenAndTimePaint(test::HostProcess& host, Painting& painting) {
    const auto start = Clock::now();
    if (!host.Command("open").ok) return std::nullopt;
    const auto deadline = start + 30s;
    while (Clock::now() < deadline) {
        if (painting.Painted(static_cast<Window>(host.Window())))
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

bool WaitForHelpersGone(test::HostProcess& host) {
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline) {
        if (host.Children().empty()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// The page's markup and styles without its scripts: what the helper costs showing a
// page that never changes.
bool WriteStaticPage(const std::filesystem::path& web, const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::copy(web, target, std::filesystem::copy_options::recursive, error);
    if (error) return false;
    std::ifstream in(web / "index.html");
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    for (std::size_t start; (start = page.find("<script")) != std::string::npos;) {
        const std::size_t end = page.find("</script>", start);
        if (end == std::string::npos) return false;
        page.erase(start, end + std::string_view("</script>").size() - start);
    }
    std::ofstream out(target / "index.html", std::ios::trunc);
    out << page;
    return static_cast<bool>(out);
}

struct Run {
    Usage rest, tone, hidden, floor;
    double cold = 0;
    std::vector<double> warm;
};

void Fail(const std::string& what) {
    std::fprintf(stderr, "editor_cost: %s\n", what.c_str());
    std::exit(1);
}

std::unique_ptr<test::HostProcess> StartHost(const std::string& display, const std::filesystem::path& scratch,
                                             const std::filesystem::path& bundle) {
    auto host = std::make_unique<test::HostProcess>(
        CRANZEL_HOST_PROGRAM, std::vector<std::string>{"--no-editor", bundle.string()},
        std::vector<std::pair<std::string, std::string>>{{"DISPLAY", display},
                                                         {"XDG_DATA_HOME", (scratch / "data").string()}});
    if (!host->Ready()) Fail("cranzel-host did not start");
    return host;
}

void Command(test::HostProcess& host, const std::string& command) {
    if (!host.Command(command).ok) Fail("the host refused \"" + command + "\"");
}

Run MeasureOnce(const Options& options, const std::string& display, const std::filesystem::path& scratch,
                const std::filesystem::path& realBundle, const std::filesystem::path& staticBundle) {
    Painting painting(display);
    if (!painting.Valid()) Fail("cannot watch the display");
    Run run;
    {
        auto host = StartHost(display, scratch, realBundle);
        const auto cold = OpenAndTimePaint(*host, painting);
        if (!cold) Fail("the editor never painted");
        run.cold = *cold;
        Sleep(options.settle);
        std::fprintf(stderr, "  rest...\n");
        run.rest = Measure(host->Pid(), options.seconds);
        Command(*host, "tone on");
        Sleep(options.settle);
        std::fprintf(stderr, "  tone...\n");
        run.tone = Measure(host->Pid(), options.seconds);
        Command(*host, "unmap");
        Sleep(options.settle);
        std::fprintf(stderr, "  hidden...\n");
        run.hidden = Measure(host->Pid(), options.seconds);
        Command(*host, "map");
        Command(*host, "tone off");
        for (int i = 0; i < options.warm; ++i) {
            Command(*host, "close");
            if (!WaitForHelpersGone(*host)) Fail("the helper outlived its editor");
            Sleep(1.0);
            const auto warm = OpenAndTimePaint(*host, painting);
            if (!warm) Fail("the editor never painted when opened again");
            run.warm.push_back(*warm);
            Sleep(1.0);
        }
    }
    {
        auto host = StartHost(display, scratch, staticBundle);
        if (!OpenAndTimePaint(*host, painting)) Fail("the static page never painted");
        Sleep(options.settle);
        std::fprintf(stderr, "  floor...\n");
        run.floor = Measure(host->Pid(), options.seconds);
    }
    return run;
}

// The median over the runs of one figure of one state.
double MedianOf(const std::vector<Run>& runs, Usage Run::*state, const std::function<double(const Usage&)>& figure) {
    std::vector<double> values;
    for (const Run& run : runs) values.push_back(figure(run.*state));
    return Median(values);
}

void PrintTable(const Options& options, const std::vector<Run>& runs) {
    const std::vector<std::pair<const char*, Usage Run::*>> states = {
        {"rest", &Run::rest}, {"tone", &Run::tone}, {"hidden", &Run::hidden}, {"floor", &Run::floor}};
    std::vector<std::string> names;
    for (const Run& run : runs)
        for (const auto& [_, state] : states)
            for (const auto& [name, cpu] : (run.*state).cpu)
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);

    std::printf("\nCPU in %% of one core (all threads), PSS in MB; median of %d run%s, %.0f s windows\n\n",
                runs.size() == 1 ? 1 : static_cast<int>(runs.size()), runs.size() == 1 ? "" : "s", options.seconds);
    std::printf(
        "| process | rest CPU | rest PSS | tone CPU | tone PSS | hidden CPU | hidden PSS | floor CPU | floor PSS |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const std::string& name : names) {
        std::printf("| %s |", name.c_str());
        for (const auto& [_, state] : states) {
            const double cpu =
                MedianOf(runs, state, [&](const Usage& u) { return u.cpu.contains(name) ? u.cpu.at(name) : 0.0; });
            const double pss =
                MedianOf(runs, state, [&](const Usage& u) { return u.pssMb.contains(name) ? u.pssMb.at(name) : 0.0; });
            std::printf(" %.1f | %.0f |", cpu, pss);
        }
        std::printf("\n");
    }
    const auto cpuTotal = [](const Usage& u) { return u.cpuTotal; };
    const auto pssTotal = [](const Usage& u) { return u.pssTotal; };
    const double floorCpu = MedianOf(runs, &Run::floor, cpuTotal);
    const double floorPss = MedianOf(runs, &Run::floor, pssTotal);
    std::printf("| **all** |");
    for (const auto& [_, state] : states)
        std::printf(" **%.1f** | **%.0f** |", MedianOf(runs, state, cpuTotal), MedianOf(runs, state, pssTotal));
    std::printf("\n| ratio to floor |");
    // One clock tick over the window is the resolution of the CPU figures.
    const double resolution = 100.0 / static_cast<double>(bench::TicksPerSecond()) / options.seconds;
    for (const auto& [_, state] : states)
        std::printf(" %.1f× | %.2f× |", MedianOf(runs, state, cpuTotal) / std::max(floorCpu, resolution),
                    MedianOf(runs, state, pssTotal) / floorPss);
    std::printf(
        "\n\nCPU ratios divide by the floor or by the resolution (%.2f %% = one clock tick per window), whichever is "
        "larger.\n",
        resolution);

    std::vector<double> cold, warm;
    for (const Run& run : runs) {
        cold.push_back(run.cold);
        warm.insert(warm.end(), run.warm.begin(), run.warm.end());
    }
    std::printf("First painted frame after attached(): cold %.0f ms (median of %zu), warm %.0f ms (median of %zu)\n",
                Median(cold), cold.size(), Median(warm), warm.size());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: editor_cost [--seconds N] [--settle N] [--runs N] [--warm N]\n");
        return 2;
    }
    test::PrivateDisplay display;
    if (!display.Valid()) Fail("no Xvfb");

    std::string pattern = (std::filesystem::temp_directory_path() / "cranzel-editor-cost-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("no scratch folder");
    const std::filesystem::path scratch = pattern;
    const std::filesystem::path staticWeb = scratch / "static-web";
    if (!WriteStaticPage(CRANZEL_WEB_DIR, staticWeb)) Fail("cannot write the static page");
    std::vector<Run> runs;
    {
        test::BundleCopy real(CRANZEL_BUNDLE_DIR, scratch, "real", std::filesystem::path(CRANZEL_WEB_DIR));
        test::BundleCopy still(CRANZEL_BUNDLE_DIR, scratch, "static", staticWeb);
        if (!real.Valid() || !still.Valid()) Fail("cannot copy the bundle");
        for (int i = 0; i < options.runs; ++i) {
            std::fprintf(stderr, "run %d of %d\n", i + 1, options.runs);
            runs.push_back(MeasureOnce(options, display.Name(), scratch, real.Path(), still.Path()));
        }
    }
    PrintTable(options, runs);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
