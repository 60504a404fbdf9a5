// cranzel-render: a small, real VST 3 (or CLAP) host that renders audio through the
// plug-in.
//
// It loads the bundle as a Linux host does (dlopen, ModuleEntry, GetPluginFactory; or
// a CLAP module's clap_entry and factory), creates and initialises the effect, sets
// parameters by name in their own units, and streams the input through `process` in
// host-sized 32-bit blocks, optionally automating parameters with a value per block
// (IParameterChanges points, or CLAP parameter events) at the block's last frame.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "audio_file.h"
#include "demo_signal.h"
#include "effect/cranzel_version.h"
#include "level_summary.h"
#include "output_format.h"
#include "render_effect.h"
#include "render_options.h"

namespace cranzel::render {
namespace {
namespace fs = std::filesystem;

// The format's plug-in beside this program, else in the user's folder for it.
fs::path DefaultBundle(PluginFormat format) {
    // The CLAP file sits in a folder of its own, the VST 3 bundle directly in the search folder.
    const fs::path name = format == PluginFormat::kClap ? fs::path("Cranzel") / "Cranzel.clap" : "Cranzel.vst3";
    std::error_code ec;
    // The link names the running executable wherever it was started from. If it cannot be read,
    // the search moves on to the home folder.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / name;
        if (fs::exists(beside, ec)) return beside;
    }
    // Returned without checking that it exists; loading then reports this path when nothing is
    // there.
    if (const char* home = std::getenv("HOME"))
        return fs::path(home) / (format == PluginFormat::kClap ? ".clap" : ".vst3") / name;
    // Without HOME the bare name is left, which resolves against the working directory.
    return name;
}

// The result lands beside the input: drums.wav becomes drums-cranzel.wav. An input extension that
// cannot be written is replaced by .wav.
fs::path DefaultOutput(const RenderOptions& options) {
    if (!options.input) return "cranzel-demo.wav";
    const fs::path in = *options.input;
    std::string ext = in.extension().string();
    if (!IsOutputExtension(in)) ext = ".wav";
    return in.parent_path() / (in.stem().string() + "-cranzel" + ext);
}

std::string Decibels(double linear) {
    // Silence has no logarithm, so it gets its own text. Otherwise 1.0 prints as 0.0 dBFS and 0.5
    // as -6.0 dBFS.
    if (linear <= 0.0) return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(linear));
    return text;
}

std::string Samples(long long nonFinite) {
    return std::to_string(nonFinite) + (nonFinite == 1 ? " non-finite sample" : " non-finite samples");
}

// A ramp over the whole render, its ends already converted from plain values to positions.
struct Automation {
    int parameter;
    double fromNormalized;
    double toNormalized;
};

// Finds a parameter by its title and converts a value in its own units to its
// position, refusing values outside the parameter's range.
double NormalizedFor(const RenderEffect& effect, const std::string& name, const ParameterValue& given, int& found) {
    const double plain = given.value;
    found = effect.Find(name);
    if (found < 0) {
        // The message lists the titles that would have been accepted, so a misspelt name can be
        // corrected without a separate listing.
        std::string known;
        for (const RenderParameter& p : effect.Parameters()) known += (known.empty() ? "" : ", ") + p.title;
        throw std::runtime_error("unknown parameter '" + name + "' (known: " + known + ")");
    }
    const RenderParameter& parameter = effect.Parameters()[static_cast<std::size_t>(found)];
    // The bounds may be given in descending order, so the check and the message both sort them
    // first.
    const double low = parameter.low, high = parameter.high;
    if (plain < std::min(low, high) || plain > std::max(low, high)) {
        char range[96];
        std::snprintf(range, sizeof range, "%g to %g", std::min(low, high), std::max(low, high));
        throw std::runtime_error(parameter.title + "=" + given.text + " is outside its range " + range);
    }
    return effect.Position(found, plain);
}

void ListParameters(const RenderEffect& effect) {
    std::printf("%s parameters (set them in their own units with --set NAME=VALUE):\n", effect.Name().c_str());
    const auto& parameters = effect.Parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const RenderParameter& p = parameters[i];
        // This is the text of the default position, not of any value set on the command line.
        const std::string current = effect.DisplayText(static_cast<int>(i), p.defaultPosition);
        std::printf("  %-12s %8s %-3s  range %g to %g%s\n", p.title.c_str(), current.c_str(), p.units.c_str(), p.low,
                    p.high, p.onOff ? "  (off/on)" : "");
    }
}

// A progress bar on stderr that redraws one line in place.
class Progress {
public:
    // Drawn only on a terminal, which keeps carriage returns out of redirected logs. Requiring a
    // positive total also protects the division in Update.
    Progress(long long total, bool enabled) : total_(total), enabled_(enabled && total > 0 && isatty(STDERR_FILENO)) {}
    void Update(long long done) {
        if (!enabled_) return;
        const int percent = static_cast<int>(done * 100 / total_);
        // Redraws only when the whole percentage changes, however small the blocks are. Because
        // shown_ starts at -1, 0 % is drawn too.
        if (percent == shown_) return;
        shown_ = percent;
        // The bar is 30 cells wide: 45 % gives 13 filled cells, rounded down, and 17 dots. The
        // precisions in the format cut both strings to those lengths.
        const int filled = percent * 30 / 100;
        std::fprintf(stderr, "\r  [%.*s%.*s] %3d%%", filled, "##############################", 30 - filled,
                     "..............................", percent);
        if (percent == 100) std::fputc('\n', stderr);
    }
    // Ends a bar that stopped short of 100 %, so what follows starts on a line of its own.
    void Finish() {
        // A value of -1 means nothing was drawn, and at 100 % Update has already ended the line.
        if (shown_ >= 0 && shown_ < 100) std::fputc('\n', stderr);
    }

private:
    long long total_;
    bool enabled_;
    int shown_ = -1;
};

// Performs one render and returns the exit status. Failures are thrown, so unwinding releases the
// effect and removes an uncommitted output file before main prints the reason.
int Run(const RenderOptions& options) {
    const fs::path bundle = options.bundle.empty() ? DefaultBundle(options.format) : fs::path(options.bundle);
    std::string error;
    const std::unique_ptr<RenderEffect> effect =
        options.format == PluginFormat::kClap ? LoadClapEffect(bundle, error) : LoadVst3Effect(bundle, error);
    if (!effect) throw std::runtime_error(error);

    // Listing ends here, before any input is opened or output created.
    if (options.list) {
        ListParameters(*effect);
        return 0;
    }

    // Resolve every setting before touching any file, so a typo costs nothing.
    std::vector<RenderChange> initial;
    for (const ParameterSetting& s : options.settings) {
        int p = -1;
        const double normalized = NormalizedFor(*effect, s.name, s.value, p);
        // Each setting is applied now, ahead of Start, and also kept to be sent again at offset 0
        // of the first block.
        effect->SetBeforeStart(p, normalized);
        initial.push_back({p, 0, normalized});
    }
    std::vector<Automation> automations;
    for (const ParameterRamp& r : options.ramps) {
        Automation a;
        // Both ends are looked up by the same name, so the second call stores the same index
        // again. Either end outside the range stops the render.
        a.fromNormalized = NormalizedFor(*effect, r.name, r.from, a.parameter);
        a.toNormalized = NormalizedFor(*effect, r.name, r.to, a.parameter);
        automations.push_back(a);
    }

    std::unique_ptr<AudioFileReader> reader;
    std::vector<float> demo;
    int channels = 2;
    int sampleRate = kDemoSampleRate;
    long long totalFrames = 0;
    std::optional<long long> claimedFrames;
    if (options.input) {
        reader = std::make_unique<AudioFileReader>(*options.input);
        channels = reader->Channels();
        // The de-interleaving below handles one or two channels only, and the refusal comes before
        // the output file is created.
        if (channels != 1 && channels != 2)
            throw std::runtime_error(*options.input + " has " + std::to_string(channels) +
                                     " channels; only mono and stereo files can be rendered");
        sampleRate = reader->SampleRate();
        totalFrames = reader->Frames();
        claimedFrames = reader->ClaimedFrames();
    } else {
        demo = MakeDemoSignal();
        // The demo is interleaved stereo, two floats to a frame.
        totalFrames = static_cast<long long>(demo.size() / 2);
        claimedFrames = totalFrames;
    }

    const fs::path output = options.output ? fs::path(*options.output) : DefaultOutput(options);
    std::error_code ec;
    // Compares the files themselves, so another spelling of the path or a link to the input is
    // caught as well. An output that does not exist yet yields false with the error code set, and
    // the render goes on.
    if (options.input && fs::equivalent(*options.input, output, ec))
        throw std::runtime_error("the output would overwrite the input: " + output.string());
    // Planned from the claim, the most the input can deliver, so the format holds it all.
    AudioFileWriter writer(output, 2, sampleRate, {.plannedFrames = claimedFrames, .replaceReadOnly = options.force});

    // If the plug-in refuses, the exception destroys the writer, which removes its temporary file.
    if (!effect->Start(sampleRate, options.blockSize, error)) throw std::runtime_error(error);

    const int block = options.blockSize;
    // Sized once for a full block. fileBlock has the input's channel count, the four channel
    // buffers are what the effect works on, and interleaved is always stereo for the writer.
    std::vector<float> fileBlock(static_cast<std::size_t>(block) * static_cast<std::size_t>(channels));
    std::vector<float> inL(static_cast<std::size_t>(block)), inR(static_cast<std::size_t>(block));
    std::vector<float> outL(static_cast<std::size_t>(block)), outR(static_cast<std::size_t>(block));
    std::vector<float> interleaved(static_cast<std::size_t>(block) * 2);
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    std::vector<RenderChange> changes;

    Progress progress(totalFrames, !options.quiet);
    LevelSummary inputLevels, outputLevels;
    long long done = 0;
    const auto started = std::chrono::steady_clock::now();
    for (bool first = true;; first = false) {
        int frames = 0;
        if (reader) {
            frames = reader->Read(fileBlock, block);
        } else {
            // With 1000 demo frames left and blocks of 512, this yields 512, then 488, then 0,
            // which ends the loop.
            frames = static_cast<int>(std::min<long long>(block, totalFrames - done));
            std::copy_n(demo.begin() + done * 2, frames * 2, fileBlock.begin());
        }
        if (frames <= 0) break;
        // Measured as stored in the file, before a mono channel is doubled.
        inputLevels.Add(std::span(fileBlock).first(static_cast<std::size_t>(frames * channels)));
        // A mono file feeds both channels of the stereo input bus.
        for (int i = 0; i < frames; ++i) {
            // For frame 3 a stereo file is read at samples 6 and 7; a mono file is read at sample
            // 3 for both sides.
            inL[static_cast<std::size_t>(i)] = fileBlock[static_cast<std::size_t>(i * channels)];
            inR[static_cast<std::size_t>(i)] = fileBlock[static_cast<std::size_t>(i * channels + channels - 1)];
        }

        // Each ramp's value at the block's end on its last frame; the settings with the
        // first block, after the ramps, so that a setting of a ramped parameter holds
        // for that block.
        changes.clear();
        // How far the end of this block is through the render. With 1024 frames in blocks of 512
        // it is 0.5, then 1.0, so a ramp reaches its target on the last frame. The total is the
        // frames present, not the header's claim, so a file cut short still completes its ramps.
        const double t = totalFrames > 0 ? static_cast<double>(done + frames) / static_cast<double>(totalFrames) : 1.0;
        for (const Automation& a : automations)
            changes.push_back({a.parameter, frames - 1, a.fromNormalized + (a.toNormalized - a.fromNormalized) * t});
        if (first) changes.insert(changes.end(), initial.begin(), initial.end());
        // Leaving by exception here means Commit is never reached, so no partial render appears at
        // the destination.
        if (!effect->Process(inputs, outputs, frames, changes))
            throw std::runtime_error("the plug-in failed to process a block");

        for (int i = 0; i < frames; ++i) {
            const float l = outL[static_cast<std::size_t>(i)], r = outR[static_cast<std::size_t>(i)];
            interleaved[static_cast<std::size_t>(i) * 2] = l;
            interleaved[static_cast<std::size_t>(i) * 2 + 1] = r;
        }
        // Only the frames of this block count; after a short last block the rest of the buffer
        // still holds older samples.
        outputLevels.Add(std::span(interleaved).first(static_cast<std::size_t>(frames) * 2));
        writer.Write(interleaved, frames);
        done += frames;
        progress.Update(done);
    }
    // Covers reading, processing and writing the blocks, but not loading or starting the plug-in.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress.Finish();
    effect->Stop();
    // Only now does the file appear under its final name. The container read below is not known
    // before this call.
    writer.Commit();

    const char* const name = options.input ? options.input->c_str() : "demo";
    // Based on the frames actually rendered, as is the speed: 10 s of audio rendered in 0.5 s
    // prints as 20x.
    const double seconds = static_cast<double>(done) / sampleRate;
    const bool rf64 = writer.Container() == SF_FORMAT_RF64;
    std::string left;
    // Peak and RMS cover finite samples only, so the summary says how many were excluded from
    // them.
    if (outputLevels.NonFinite() > 0) left = " (" + Samples(outputLevels.NonFinite()) + " left out)";
    std::printf("%s: %lld frames (%.2f s at %d Hz, %s) -> %s%s; peak %s, RMS %s%s, %.0fx real time\n", name, done,
                seconds, sampleRate, channels == 1 ? "mono" : "stereo", fs::absolute(output).c_str(),
                rf64 ? " as RF64 (64-bit WAV)" : "", Decibels(outputLevels.Peak()).c_str(),
                Decibels(outputLevels.Rms()).c_str(), left.c_str(), elapsed > 0 ? seconds / elapsed : 0.0);
    // Stdout may be buffered while stderr is not; flushing keeps the summary ahead of the warnings
    // when both go to the same place.
    std::fflush(stdout);

    if (inputLevels.NonFinite() > 0)
        std::fprintf(stderr, "cranzel-render: warning: %s holds %s (NaN or infinite), rendered as they are\n", name,
                     Samples(inputLevels.NonFinite()).c_str());
    // A file whose header claims 48000 frames but which delivers 30000 ends up here. Without a
    // claimed length there is nothing to compare.
    if (claimedFrames && done < *claimedFrames) {
        std::fprintf(stderr,
                     "cranzel-render: warning: %s ends after %lld frames, but its header claims %lld; the output "
                     "holds the frames found%s\n",
                     name, done, *claimedFrames, options.allowShort ? "" : " (--allow-short accepts a short input)");
        // The output has already been committed and stays in place; only the exit status tells a
        // script that the input was short.
        if (!options.allowShort) return 1;
    }
    return 0;
}
}  // namespace
}  // namespace cranzel::render

int main(int argc, char** argv) {
    using namespace cranzel::render;
    // Option parsing is inside the block too, so its exceptions end in the same one-line message
    // and status 1 as a failed render.
    try {
        const RenderOptions options = ParseRenderOptions(argc, argv);
        // Help and version go to stdout and succeed without loading a plug-in.
        if (options.help) {
            std::fputs(kRenderUsage, stdout);
            return 0;
        }
        if (options.version) {
            std::printf("cranzel-render %s\n", cranzel::kCranzelVersionText);
            return 0;
        }
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cranzel-render: %s\n", e.what());
        return 1;
    }
}
