// editor_cost: what open Cranzel editors cost, measured the way a user would see it
// in a task manager. Under an Xvfb of its own it opens editors in cranzel-host and,
// once the pages have loaded, measures over a fixed window the CPU (% of one core,
// all threads, from /proc/<pid>/stat) and the PSS (/proc/<pid>/smaps_rollup) of every
// editor process - the host, the browser helpers and each of the browser's own
// processes.
//
// One editor, in four states:
//   rest    the editor open, nothing processed
//   tone    a tone processed in real time (the scope and the meter move)
//   hidden  the tone still running, the host's window unmapped (the editor attached)
//   floor   the same helper showing a static page: the page's markup and styles
//           without its scripts, in a second host
//   canvas  the same helper showing a bare page whose one canvas, the scope's size,
//           is given a new picture 25 times a second, with no message to or from the
//           plug-in: what the web engine's painting alone costs at the scope's pace
// Several editors in one host process, as a DAW runs its instances: one host with
// --instances N opens one editor after another, and with 1, 2, 4, ... N of them open
// measures them at rest and with a tone playing in each, and what each added editor
// costs.
// The time from the host's attached() to the page's first painted frame: cold (the
// first opening in a host process), warm (opened again after its close) and beside
// another editor (the second and later editors of the several).
//
//   editor_cost [--seconds N] [--settle N] [--runs N] [--warm N] [--editors N] [--page FOLDER]
//               [--baseline FOLDER]
//
// --page measures another editor page in place of web/ of the source tree.
// --baseline measures a second page as well (an older one, say), run by run in turn
// with the first, so that both meet the same machine, and prints the ratios of the
// main figures. It prints the medians over the runs. The figures are only as quiet as the machine:
// run it on an idle one.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bundle_copy.h"
#include "first_paint.h"
#include "host_process.h"
#include "private_display.h"
#include "process_usage.h"
#include "usage.h"

namespace {

using namespace cranzel;
using namespace cranzel::bench;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Options {
    double seconds = 10.0;  // length of each measuring window
    double settle = 5.0;    // wait after the page has loaded, and after each change of state
    int runs = 3;
    int warm = 3;     // warm openings per run
    int editors = 8;  // the most editors open at once
    std::filesystem::path page = CRANZEL_WEB_DIR;
    std::filesystem::path baseline;  // empty: none
};

// A screen with room for eight editor windows side by side (the host lays its
// windows out in a grid), so that none covers another's pixels.
constexpr int kScreenWidth = 4096;
constexpr int kScreenHeight = 1300;
constexpr int kMostEditors = 16;  // as many instances as cranzel-host makes

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--page" || name == "--baseline") {
            std::filesystem::path& page = name == "--page" ? options.page : options.baseline;
            page = argv[i + 1];
            if (!std::filesystem::is_regular_file(page / "index.html")) return false;
            continue;
        }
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
        else if (name == "--editors" && value <= kMostEditors)
            options.editors = static_cast<int>(value);
        else
            return false;
    }
    return argc % 2 == 1;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void Fail(const std::string& what) {
    std::fprintf(stderr, "editor_cost: %s\n", what.c_str());
    std::exit(1);
}

// The editor counts measured: 1, 2, 4, ... and the most.
std::vector<int> EditorCounts(int most) {
    std::vector<int> counts;
    for (int count = 1; count < most; count *= 2) counts.push_back(count);
    counts.push_back(most);
    return counts;
}

// What one run measured.
struct Run {
    Usage rest, tone, hidden, floor, canvas;
    std::map<int, Usage> restWith, toneWith;  // by the number of editors open
    double cold = 0;
    std::vector<double> warm;
    std::vector<double> beside;
};

std::unique_ptr<test::HostProcess> StartHost(const std::string& display, const std::filesystem::path& scratch,
                                             const std::filesystem::path& bundle, int instances = 1) {
    auto host = std::make_unique<test::HostProcess>(
        CRANZEL_HOST_PROGRAM,
        std::vector<std::string>{"--no-editor", "--instances", std::to_string(instances), bundle.string()},
        std::vector<std::pair<std::string, std::string>>{{"DISPLAY", display},
                                                         {"XDG_DATA_HOME", (scratch / "data").string()}});
    if (!host->Ready() || host->Windows().size() != static_cast<std::size_t>(instances))
        Fail("cranzel-host did not start");
    return host;
}

void Command(test::HostProcess& host, const std::string& command) {
    if (!host.Command(command).ok) Fail("the host refused \"" + command + "\"");
}

// Once the editor is closed its browser leaves the host's window; whatever the
// plug-in keeps of its browser for the next opening may stay.
void WaitForEditorGone(test::HostProcess& host, PaintWatch& watch) {
    const auto deadline = Clock::now() + 30s;
    while (watch.Painted(static_cast<Window>(host.Window())))
        if (Clock::now() > deadline)
            Fail("the editor stayed after its close");
        else
            std::this_thread::sleep_for(20ms);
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

// One editor: its states, its cold and warm openings.
void MeasureOneEditor(const Options& options, const std::string& display, const std::filesystem::path& scratch,
                      const std::filesystem::path& bundle, PaintWatch& watch, Run& run) {
    auto host = StartHost(display, scratch, bundle);
    const auto window = static_cast<Window>(host->Window());
    const auto cold = watch.TimeOpening(*host, "open", window);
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
        WaitForEditorGone(*host, watch);
        Sleep(1.0);
        const auto warm = watch.TimeOpening(*host, "open", window);
        if (!warm) Fail("the editor never painted when opened again");
        run.warm.push_back(*warm);
        Sleep(1.0);
    }
}

// One editor showing a page other than the real one (the static page, the bare canvas),
// in a host of its own.
Usage MeasurePage(const Options& options, const std::string& display, const std::filesystem::path& scratch,
                  const std::filesystem::path& bundle, PaintWatch& watch, const char* state) {
    auto host = StartHost(display, scratch, bundle);
    if (!watch.TimeOpening(*host, "open", static_cast<Window>(host->Window())))
        Fail(std::string("the ") + state + " page never painted");
    Sleep(options.settle);
    std::fprintf(stderr, "  %s...\n", state);
    return Measure(host->Pid(), options.seconds);
}

// Several editors in one host, opened one after another.
void MeasureSeveralEditors(const Options& options, const std::string& display, const std::filesystem::path& scratch,
                           const std::filesystem::path& bundle, PaintWatch& watch, Run& run) {
    auto host = StartHost(display, scratch, bundle, options.editors);
    const std::vector<int> counts = EditorCounts(options.editors);
    const auto each = [&](int open, const std::string& command) {
        for (int n = 1; n <= open; ++n) Command(*host, "@" + std::to_string(n) + " " + command);
    };
    for (int open = 1; open <= options.editors; ++open) {
        const auto window = static_cast<Window>(host->Windows()[static_cast<std::size_t>(open - 1)]);
        const auto painted = watch.TimeOpening(*host, "@" + std::to_string(open) + " open", window);
        if (!painted) Fail("editor " + std::to_string(open) + " never painted");
        if (open > 1) run.beside.push_back(*painted);
        if (std::find(counts.begin(), counts.end(), open) == counts.end()) continue;
        Sleep(options.settle);
        std::fprintf(stderr, "  %d editor%s at rest...\n", open, open == 1 ? "" : "s");
        run.restWith[open] = Measure(host->Pid(), options.seconds);
        each(open, "tone on");
        Sleep(options.settle);
        std::fprintf(stderr, "  %d editor%s, a tone in each...\n", open, open == 1 ? "" : "s");
        run.toneWith[open] = Measure(host->Pid(), options.seconds);
        each(open, "tone off");
    }
}

// The median over the runs of one figure.
double MedianOf(const std::vector<Run>& runs, const std::function<double(const Run&)>& figure) {
    std::vector<double> values;
    for (const Run& run : runs) values.push_back(figure(run));
    return Median(values);
}

void PrintOneEditor(const Options& options, const std::vector<Run>& runs) {
    const std::vector<std::pair<const char*, Usage Run::*>> states = {{"rest", &Run::rest},
                                                                      {"tone", &Run::tone},
                                                                      {"hidden", &Run::hidden},
                                                                      {"floor", &Run::floor},
                                                                      {"canvas", &Run::canvas}};
    std::vector<std::string> names;
    for (const Run& run : runs)
        for (const auto& [_, state] : states)
            for (const auto& [name, cpu] : (run.*state).cpu)
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);

    std::printf("\nOne editor: CPU in %% of one core (all threads), PSS in MB; median of %zu run%s, %.0f s windows\n\n",
                runs.size(), runs.size() == 1 ? "" : "s", options.seconds);
    std::printf(
        "| process | rest CPU | rest PSS | tone CPU | tone PSS | hidden CPU | hidden PSS "
        "| floor CPU | floor PSS | canvas CPU | canvas PSS |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const auto of = [](const std::map<std::string, double>& figures, const std::string& name) {
        const auto found = figures.find(name);
        return found == figures.end() ? 0.0 : found->second;
    };
    for (const std::string& name : names) {
        std::printf("| %s |", name.c_str());
        for (const auto& [_, state] : states)
            std::printf(" %.1f | %.0f |", MedianOf(runs, [&](const Run& r) { return of((r.*state).cpu, name); }),
                        MedianOf(runs, [&](const Run& r) { return of((r.*state).pssMb, name); }));
        std::printf("\n");
    }
    const auto cpu = [&](Usage Run::*state) {
        return MedianOf(runs, [&](const Run& r) { return (r.*state).cpuTotal; });
    };
    const auto pss = [&](Usage Run::*state) {
        return MedianOf(runs, [&](const Run& r) { return (r.*state).pssTotal; });
    };
    std::printf("| **all** |");
    for (const auto& [_, state] : states) std::printf(" **%.1f** | **%.0f** |", cpu(state), pss(state));
    std::printf("\n| ratio to floor |");
    // One clock tick over the window is the resolution of the CPU figures.
    const double resolution = 100.0 / static_cast<double>(TicksPerSecond()) / options.seconds;
    for (const auto& [_, state] : states)
        std::printf(" %.1f× | %.2f× |", cpu(state) / std::max(cpu(&Run::floor), resolution),
                    pss(state) / pss(&Run::floor));
    std::printf(
        "\n\nCPU ratios divide by the floor or by the resolution (%.2f %% = one clock tick per window), whichever is "
        "larger.\n",
        resolution);
}

void PrintSeveralEditors(const Options& options, const std::vector<Run>& runs) {
    std::printf(
        "\nEditors open in one host process: CPU in %% of one core, PSS in MB, all editor processes; median "
        "of %zu run%s\n\n",
        runs.size(), runs.size() == 1 ? "" : "s");
    std::printf("| editors | processes | rest CPU | rest PSS | tone CPU (a tone in each) | tone PSS |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|\n");
    const auto figure = [&](std::map<int, Usage> Run::*state, int open, double Usage::*total) {
        return MedianOf(runs, [&](const Run& r) { return (r.*state).at(open).*total; });
    };
    const std::vector<int> counts = EditorCounts(options.editors);
    for (const int open : counts) {
        int processes = 0;
        for (const auto& [_, count] : runs.front().restWith.at(open).processes) processes += count;
        std::printf("| %d | %d | %.1f | %.0f | %.1f | %.0f |\n", open, processes,
                    figure(&Run::restWith, open, &Usage::cpuTotal), figure(&Run::restWith, open, &Usage::pssTotal),
                    figure(&Run::toneWith, open, &Usage::cpuTotal), figure(&Run::toneWith, open, &Usage::pssTotal));
    }
    if (options.editors > 1) {
        const int most = options.editors;
        const auto added = [&](std::map<int, Usage> Run::*state, double Usage::*total) {
            return MedianOf(runs, [&](const Run& r) {
                return ((r.*state).at(most).*total - (r.*state).at(1).*total) / (most - 1);
            });
        };
        std::printf("| each added (1 to %d) | | %.2f | %.1f | %.2f | %.1f |\n", most,
                    added(&Run::restWith, &Usage::cpuTotal), added(&Run::restWith, &Usage::pssTotal),
                    added(&Run::toneWith, &Usage::cpuTotal), added(&Run::toneWith, &Usage::pssTotal));
    }
}

void PrintFirstPaint(const std::vector<Run>& runs) {
    std::vector<double> cold, warm, beside;
    for (const Run& run : runs) {
        cold.push_back(run.cold);
        warm.insert(warm.end(), run.warm.begin(), run.warm.end());
        beside.insert(beside.end(), run.beside.begin(), run.beside.end());
    }
    std::printf(
        "\nFirst painted frame after attached(): cold %.0f ms (median of %zu), warm after its close %.0f ms (median of "
        "%zu), beside another open editor %.0f ms (median of %zu)\n",
        Median(cold), cold.size(), Median(warm), warm.size(), Median(beside), beside.size());
}

// The main figures of `page` over those of `baseline`.
void PrintRatios(const Options& options, const std::vector<Run>& page, const std::vector<Run>& baseline) {
    std::printf("\n## Ratios to the baseline (medians over medians)\n\n");
    const auto ratio = [&](const char* what, const std::function<double(const Run&)>& figure) {
        const double base = MedianOf(baseline, figure);
        std::printf("- %s: %.2f× (%.1f against %.1f)\n", what, base > 0 ? MedianOf(page, figure) / base : 0.0,
                    MedianOf(page, figure), base);
    };
    ratio("one editor at rest, CPU", [](const Run& r) { return r.rest.cpuTotal; });
    ratio("one editor with a tone, CPU", [](const Run& r) { return r.tone.cpuTotal; });
    ratio("one editor hidden, CPU", [](const Run& r) { return r.hidden.cpuTotal; });
    ratio("one editor with a tone, PSS", [](const Run& r) { return r.tone.pssTotal; });
    const int most = options.editors;
    const std::string rest = std::to_string(most) + " editors at rest, CPU";
    const std::string tone = std::to_string(most) + " editors with a tone in each, CPU";
    ratio(rest.c_str(), [&](const Run& r) { return r.restWith.at(most).cpuTotal; });
    ratio(tone.c_str(), [&](const Run& r) { return r.toneWith.at(most).cpuTotal; });
    ratio("first paint, cold", [](const Run& r) { return r.cold; });
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: editor_cost [--seconds N] [--settle N] [--runs N] [--warm N] [--editors N (at most %d)] "
                     "[--page FOLDER] [--baseline FOLDER] (folders with an index.html)\n",
                     kMostEditors);
        return 2;
    }
    test::PrivateDisplay display(kScreenWidth, kScreenHeight);
    if (!display.Valid()) Fail("no Xvfb");
    PaintWatch watch(display.Name());
    if (!watch.Valid()) Fail("cannot watch the display");

    std::string pattern = (std::filesystem::temp_directory_path() / "cranzel-editor-cost-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("no scratch folder");
    const std::filesystem::path scratch = pattern;
    std::vector<std::filesystem::path> pages{options.page};
    if (!options.baseline.empty()) pages.push_back(options.baseline);
    std::vector<std::vector<Run>> runs(pages.size());
    {
        std::vector<std::unique_ptr<test::BundleCopy>> real, still;
        const test::BundleCopy canvas(CRANZEL_BUNDLE_DIR, scratch, "canvas", CRANZEL_CANVAS_PAGE_DIR);
        if (!canvas.Valid()) Fail("cannot copy the bundle");
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const std::filesystem::path staticWeb = scratch / ("static-web-" + std::to_string(p));
            if (!WriteStaticPage(pages[p], staticWeb)) Fail("cannot write the static page");
            real.push_back(
                std::make_unique<test::BundleCopy>(CRANZEL_BUNDLE_DIR, scratch, "real-" + std::to_string(p), pages[p]));
            still.push_back(std::make_unique<test::BundleCopy>(CRANZEL_BUNDLE_DIR, scratch,
                                                               "static-" + std::to_string(p), staticWeb));
            if (!real.back()->Valid() || !still.back()->Valid()) Fail("cannot copy the bundle");
        }
        for (int i = 0; i < options.runs; ++i)
            for (std::size_t p = pages.size(); p-- > 0;) {
                std::fprintf(stderr, "run %d of %d, %s\n", i + 1, options.runs, pages[p].c_str());
                Run run;
                MeasureOneEditor(options, display.Name(), scratch, real[p]->Path(), watch, run);
                run.floor = MeasurePage(options, display.Name(), scratch, still[p]->Path(), watch, "floor");
                run.canvas = MeasurePage(options, display.Name(), scratch, canvas.Path(), watch, "canvas");
                MeasureSeveralEditors(options, display.Name(), scratch, real[p]->Path(), watch, run);
                runs[p].push_back(std::move(run));
            }
    }
    for (std::size_t p = pages.size(); p-- > 0;) {
        std::printf("\n## %s%s\n", p ? "Baseline: " : "", pages[p].c_str());
        PrintOneEditor(options, runs[p]);
        PrintSeveralEditors(options, runs[p]);
        PrintFirstPaint(runs[p]);
    }
    if (pages.size() > 1) PrintRatios(options, runs[0], runs[1]);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
