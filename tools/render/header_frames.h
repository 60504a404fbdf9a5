#pragma once
// How many frames an input file's header says it holds.
//
// For a WAV or AIFF file whose sample chunk claims more than the file contains (a
// recording cut short, a copy that stopped), libsndfile reports only the frames
// present, so the claim is read back from that chunk's declared size. Other
// formats report their header's frame count, which reading then falls short of.

#include <sndfile.h>

namespace cranzel::render {

// The frames `file`'s header claims; `info` as libsndfile filled it in on opening.
long long HeaderFrames(SNDFILE* file, const SF_INFO& info);

}  // namespace cranzel::render
