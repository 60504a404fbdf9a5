/*
 * Reads and writes interleaved float blocks through libsndfile handles. The reader opens its file
 * in the constructor and also works out how many frames the header claims. The writer picks a
 * format, creates a temporary file and counts frames against the format's limit as blocks arrive.
 * Commit comes once, after the last Write, because it closes the handle; a writer destroyed
 * without a successful Commit deletes its temporary file.
 */
#include "audio_file.h"

#include <stdexcept>
#include <unistd.h>

#include "header_frames.h"
#include "output_format.h"

namespace cranzel::render {
namespace {
namespace fs = std::filesystem;

// A file that grants nobody write access (chmod a-w), or not this user. The mode
// bits are looked at as well as access(), which grants root everything.
bool IsReadOnly(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A destination that does not exist yet is not a regular file, so it counts as writable here.
    if (ec || !fs::is_regular_file(status)) return false;
    constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & kAnyWrite) == fs::perms::none || access(path.c_str(), W_OK) != 0;
}
}  // namespace

AudioFileReader::AudioFileReader(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw std::runtime_error("no such input file: " + path.string());
    if (std::filesystem::is_directory(path, ec))
        throw std::runtime_error("input is a folder, not an audio file: " + path.string());
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (!file_) throw std::runtime_error("cannot read " + path.string() + ": " + sf_strerror(nullptr));
    // SF_COUNT_MAX stands for an unknown length; claimedFrames_ then stays empty instead of
    // carrying that huge number.
    if (info_.frames != SF_COUNT_MAX) claimedFrames_ = HeaderFrames(file_, info_);
}

AudioFileReader::~AudioFileReader() {
    if (file_) sf_close(file_);
}

int AudioFileReader::Read(std::span<float> interleaved, int frames) {
    // The span must have room for frames times Channels() floats. A result of 0 marks the end of
    // the input.
    return static_cast<int>(sf_readf_float(file_, interleaved.data(), frames));
}

AudioFileWriter::AudioFileWriter(const std::filesystem::path& path, int channels, int sampleRate,
                                 const WriterOptions& options)
    : destination_(path) {
    const OutputFormat chosen = ChooseOutputFormat(path, options.plannedFrames, channels);
    if (!chosen.format) throw std::runtime_error(chosen.refusal);
    maxFrames_ = chosen.maxFrames;
    // This has to be asked explicitly: the rename in Commit needs write access to the folder, not
    // to the file it replaces, so it would succeed on a read-only destination.
    if (!options.replaceReadOnly && IsReadOnly(path))
        throw std::runtime_error("the output file is read-only: " + path.string() + " (--force replaces it)");
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = chosen.format;
    if (!sf_format_check(&info))
        throw std::runtime_error("cannot write this format at " + std::to_string(sampleRate) + " Hz: " + path.string());
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // The temporary file shares the destination's folder because a rename cannot cross file
    // systems. For out.wav the pattern is .out.wav.XXXXXX, and mkstemp overwrites the six X in
    // place with a unique suffix.
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("cannot create a file in " + folder.string());
    temporary_ = pattern;
    // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it too.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file_) {
        // A constructor that throws gets no destructor call, so the temporary file is removed
        // here.
        std::filesystem::remove(temporary_);
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    }
    if (chosen.plainWavIfSmall) sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter() {
    if (file_) sf_close(file_);
    if (!committed_ && !temporary_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
    }
}

void AudioFileWriter::Write(std::span<const float> interleaved, int frames) {
    // With a limit of 1000 and 900 written, 100 more frames pass and 101 throw. Subtracting keeps
    // the comparison free of overflow.
    if (frames > maxFrames_ - written_)
        throw std::runtime_error("writing " + destination_.string() +
                                 " failed: the render outgrew the size its format can describe");
    written_ += frames;
    if (sf_writef_float(file_, interleaved.data(), frames) != frames)
        throw std::runtime_error("writing " + destination_.string() + " failed: " + sf_strerror(file_));
}

void AudioFileWriter::Commit() {
    const int status = sf_close(file_);
    // Cleared before the status is checked, since the destructor would otherwise close the same
    // handle again after a throw.
    file_ = nullptr;
    if (status != 0) throw std::runtime_error("finishing " + destination_.string() + " failed");
    std::error_code ec;
    std::filesystem::rename(temporary_, destination_, ec);
    if (ec) throw std::runtime_error("cannot move the result to " + destination_.string() + ": " + ec.message());
    // mkstemp creates 0600; give the result the usual permissions.
    std::filesystem::permissions(destination_,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 ec);
    // Set only once the rename has succeeded; a throw before this point leaves the removal to the
    // destructor.
    committed_ = true;
    // Read back rather than predicted: libsndfile decides an RF64 it may downgrade on closing.
    SF_INFO info{};
    // If the file cannot be reopened, container_ stays 0 and Commit still succeeds.
    if (SNDFILE* done = sf_open(destination_.c_str(), SFM_READ, &info)) {
        container_ = info.format & SF_FORMAT_TYPEMASK;
        sf_close(done);
    }
}

}  // namespace cranzel::render
