#pragma once
// Reading and writing audio files through libsndfile, block by block.
// An output file is written under a temporary name beside its destination and
// renamed into place only when complete, so a failed render never leaves a
// half-written file behind.

#include <filesystem>
#include <memory>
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
    long long Frames() const noexcept { return static_cast<long long>(info_.frames); }
    // Reads up to `frames` interleaved frames; returns how many were read.
    int Read(std::span<float> interleaved, int frames);

private:
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

class AudioFileWriter {
public:
    // The format follows the extension: .wav and .aiff as 32-bit float, .flac as 24-bit.
    // Throws std::runtime_error with a one-line reason on failure.
    AudioFileWriter(const std::filesystem::path& path, int channels, int sampleRate);
    ~AudioFileWriter();  // an uncommitted file is removed
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    void Write(std::span<const float> interleaved, int frames);
    // Closes the file and moves it to its destination.
    void Commit();

    // The libsndfile format for a destination path; 0 when the extension is not supported.
    static int FormatFor(const std::filesystem::path& path);

private:
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    SNDFILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace cranzel::render
