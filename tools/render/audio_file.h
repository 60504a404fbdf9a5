#pragma once
// Reading and writing audio files through libsndfile, block by block.
// An output file is written under a temporary name beside its destination and
// renamed into place only when complete, so a failed render never leaves a
// half-written file behind. A destination its owner made read-only is kept unless
// the caller says to replace it.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <sndfile.h>

namespace cranzel::render {

class AudioFileReader {
public:
    // Throws std::runtime_error with a one-line reason when the file cannot be read.
    explicit AudioFileReader(const std::filesystem::path& path);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int Channels() const noexcept { return info_.channels; }
    int SampleRate() const noexcept { return info_.samplerate; }
    // The frames present: what reading will deliver, unless the file is damaged further on.
    long long Frames() const noexcept { return static_cast<long long>(info_.frames); }
    // The frames the header claims, more than Frames() for a file cut short; none when
    // it gives no length (a stream written before its end was known).
    std::optional<long long> ClaimedFrames() const noexcept { return claimedFrames_; }
    // Reads up to `frames` interleaved frames; returns how many were read.
    int Read(std::span<float> interleaved, int frames);

private:
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    std::optional<long long> claimedFrames_;
};

struct WriterOptions {
    std::optional<long long> plannedFrames;  // the render's length, if known; picks the format (output_format.h)
    bool replaceReadOnly = false;            // replace a destination that is read-only
};

class AudioFileWriter {
public:
    // The format follows the extension and the planned length (output_format.h).
    // Throws std::runtime_error with a one-line reason on failure, before anything
    // is written.
    AudioFileWriter(const std::filesystem::path& path, int channels, int sampleRate, const WriterOptions& options);
    ~AudioFileWriter();  // an uncommitted file is removed
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Throws rather than write past what the format can describe.
    void Write(std::span<const float> interleaved, int frames);
    // Closes the file and moves it to its destination.
    void Commit();

    // The container of the finished file (SF_FORMAT_TYPEMASK bits), known after Commit.
    int Container() const noexcept { return container_; }

private:
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    SNDFILE* file_ = nullptr;
    int container_ = 0;
    long long maxFrames_ = 0;
    long long written_ = 0;
    bool committed_ = false;
};

}  // namespace cranzel::render
