// The component state a host stores in its projects:
//
//   offset 0   the parameter chunk (SerializeParams; its end is found by reading it)
//   offset n   the bypass flag, int32 little-endian, 1 when bypassed, else 0
//
// No header, version or length of its own: projects saved with this layout must
// keep loading, so it never changes. The binding core writes and reads both parts
// (framework/binding_core.h); this file moves them through the host's stream.

#include <algorithm>
#include <array>
#include <exception>

#include "framework/host_identification.h"
#include "framework/state_chunk.h"
#include "pluginterfaces/base/ibstream.h"
#include "vst3/plug_vst3.h"

namespace cranzel {
using Steinberg::int32;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

namespace {
constexpr int32 kReadPieceBytes = 128;
}  // namespace

tresult IPlugVST3::getProcessorState(Steinberg::IBStream* stream) {
    if (!stream) return kResultFalse;
    StateChunk chunk;
    BindingCore::BypassFlag flag{};
    if (!binding_.WriteState(chunk, flag)) return kResultFalse;
    stream->write(chunk.Size() > 0 ? const_cast<uint8_t*>(chunk.GetData()) : nullptr, chunk.Size(), nullptr);
    stream->write(flag.data(), BindingCore::kBypassFlagBytes, nullptr);
    return kResultOk;
}

tresult IPlugVST3::setProcessorState(Steinberg::IBStream* stream) {
    if (!stream) return kResultFalse;

    // 1. Everything the stream holds, in pieces. A failed read ends it, except under
    //    a host whose streams report failures while still delivering the data.
    StateChunk chunk;
    const bool readThroughErrors = HostKind() == kHostWaveLab;
    std::array<uint8_t, kReadPieceBytes> piece{};
    for (;;) {
        int32 bytesRead = 0;
        const tresult result = stream->read(piece.data(), kReadPieceBytes, &bytesRead);
        if (result != kResultOk && !readThroughErrors) break;
        if (bytesRead <= 0) break;
        if (!chunk.PutBytes(piece.data(), std::min(bytesRead, kReadPieceBytes))) return kResultFalse;
    }

    // 2. The parameters. A chunk too short for them is not a state of this plug-in
    //    (or a damaged one): what could be read stays, and no trailer is looked for
    //    in the wrong place.
    const int end = binding_.ReadStateParams(chunk);
    if (end < 0) return kResultFalse;

    // 3. The bypass flag right after the parameters.
    stream->seek(end, Steinberg::IBStream::kIBSeekSet, nullptr);
    BindingCore::BypassFlag flag{};
    if (stream->read(flag.data(), BindingCore::kBypassFlagBytes, nullptr) != kResultOk) return kResultFalse;
    const int32 bypass = BindingCore::BypassFlagValue(flag);

    // 4. The host's parameter objects and the editor follow. The processor's own
    //    bypass follows the bypass parameter's changes in process.
    try {
        SyncParameterObjects();
        if (Steinberg::Vst::Parameter* bypassParameter = BypassParameter())
            bypassParameter->setNormalized(static_cast<double>(bypass));
        OnStateRestored();
    } catch (const std::exception&) {
        return kResultFalse;
    }
    return kResultOk;
}

}  // namespace cranzel
