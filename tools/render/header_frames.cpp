#include "header_frames.h"

#include <algorithm>
#include <cstring>

namespace cranzel::render {
namespace {
// Bytes per sample of the encodings that have a fixed width; 0 for compressed ones,
// whose sample chunk size says nothing exact about frames.
int SampleWidth(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: return 1;
        case SF_FORMAT_PCM_16: return 2;
        case SF_FORMAT_PCM_24: return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: return 4;
        case SF_FORMAT_DOUBLE: return 8;
        default: return 0;
    }
}

// The declared size of the chunk that holds the samples, with the bytes in front of
// them that it also counts (AIFF's offset and block size); false when there is none.
bool SampleChunkSize(SNDFILE* file, const char* id, unsigned int& size) {
    SF_CHUNK_INFO chunk{};
    std::strncpy(chunk.id, id, sizeof chunk.id - 1);
    chunk.id_size = static_cast<unsigned>(std::strlen(id));
    SF_CHUNK_ITERATOR* found = sf_get_chunk_iterator(file, &chunk);
    if (!found) return false;
    SF_CHUNK_INFO sized{};
    if (sf_get_chunk_size(found, &sized) != SF_ERR_NO_ERROR) return false;
    size = sized.datalen;
    return true;
}
}  // namespace

long long HeaderFrames(SNDFILE* file, const SF_INFO& info) {
    const long long reported = static_cast<long long>(info.frames);
    const char* id = nullptr;
    unsigned int preamble = 0;
    switch (info.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX: id = "data"; break;
        case SF_FORMAT_AIFF:
            id = "SSND";
            preamble = 8;
            break;
        default: return reported;
    }
    const int frameBytes = SampleWidth(info.format) * info.channels;
    unsigned int size = 0;
    // A size of 0 or all ones is the mark of a header written before its length was
    // known; libsndfile then reads to the end of the file, and there is no claim.
    if (frameBytes <= 0 || !SampleChunkSize(file, id, size) || size == 0 || size == 0xFFFFFFFFu || size < preamble)
        return reported;
    return std::max(reported, static_cast<long long>((size - preamble) / static_cast<unsigned int>(frameBytes)));
}

}  // namespace cranzel::render
