#pragma once
// BindingCore: what every format binding does with its host, written once. Each
// binding owns one, over its plug-in object (the API base) and its processor core,
// and only translates its host's calls into these; a host's own terms (buses, ports,
// streams, result codes) stay in the binding.
//
//   1. Construction: every channel connected, the bypass delay line made. [construction]
//   2. Preparation: the sample rate and the largest block. A rate that is not a
//      finite (normal) number above 0, or a largest block that is negative or beyond
//      kMaxBlockFrames, is refused and the previous set-up stays; an accepted one
//      sizes the buffers, stores the rate and resets the DSP.                [set-up]
//   3. Activation is passed on; stopping resets the DSP.                      [set-up]
//   4. A host's value for a parameter, for the audio (stored and reported as a host
//      change, on the audio thread) or for the editor (stored, and the page follows,
//      on the UI thread); a value that is no number changes nothing.   [audio] [ui]
//   5. A host block: run in stretches the channel buffers hold. The binding attaches
//      its host's buffers for each stretch; an input it leaves unconnected reads
//      silence; the processor core renders or passes through; 32-bit outputs are
//      written back.                                                          [audio]
//   6. The editor's edits, as a host records them: gestures in pairs, values in
//      [0, 1], values that are no number dropped, and every gesture still open ended
//      when the editor closes.                                                   [ui]
//   7. The editor asks for a new size: the host is asked only when it changed.   [ui]
//   8. The stored state: the parameter chunk, then the bypass flag.              [ui]
//
// Nothing on the block path (4 for the audio, 5) allocates or locks.

#include <array>
#include <cstdint>
#include <vector>

#include "framework/api_base.h"
#include "framework/processor.h"
#include "framework/state_chunk.h"

namespace cranzel {

class BindingCore {
public:
    static constexpr int kBypassFlagBytes = 4;
    // The bypass flag stored after the parameter chunk: int32 little-endian, 1 when
    // the processor was bypassed, else 0.
    using BypassFlag = std::array<uint8_t, kBypassFlagBytes>;

    // [construction] Every channel connected, the bypass delay line when there are
    // inputs. `plug` and `core` are the one plug-in object the binding is part of.
    BindingCore(IPlugAPIBase& plug, IPlugProcessor& core);
    BindingCore(const BindingCore&) = delete;
    BindingCore& operator=(const BindingCore&) = delete;

    // ---- 2, 3. Set-up ---------------------------------------------------------
    // [any thread] The one policy of every format: a finite rate above 0, and not so
    // close to 0 that it is subnormal (the DSP's coefficients would divide by 0); a
    // largest block from 0 to kMaxBlockFrames frames (more cannot be had: the buffers
    // would take gigabytes).
    static bool AcceptsSampleRate(double sampleRate) noexcept;
    static bool AcceptsMaxBlockFrames(double frames) noexcept;
    // [set-up, not while processing] Both, then the DSP is reset. False, and nothing
    // changed, when either is refused; throws std::bad_alloc, nothing changed, when
    // the buffers cannot be had.
    bool Prepare(double sampleRate, int maxBlockFrames);
    // [set-up, not while processing] Only the rate, then the DSP is reset; false,
    // nothing changed, when it is refused.
    bool ChangeSampleRate(double sampleRate);
    // [set-up, not while processing] Only the buffers; false, nothing changed, when
    // refused; throws std::bad_alloc as Prepare does.
    bool ChangeMaxBlockFrames(int maxBlockFrames);
    // [set-up] The component is switched on or off (OnActiveChanged).
    void SetActive(bool active);
    // [set-up, not while processing] Processing stops or starts over: the DSP is reset.
    void ResetDsp();

    // ---- 4. Host values ---------------------------------------------------------
    // [audio] Parameter `paramIdx` takes the host's value (plain, in its own unit, or
    // normalized) for the coming audio and the change is reported as the host's at
    // `sampleOffset` (OnParamChange). With `report` false it is only stored: a host
    // that hands the same value every block has changed nothing. An index that names
    // no parameter is ignored, and so is a value that is no number (NaN): the parameter
    // keeps the value it had. (An infinity is a value beyond the range, and is
    // brought into it.)
    void HostValueToAudio(int paramIdx, double plain, int sampleOffset, bool report = true) noexcept;
    void HostNormalizedValueToAudio(int paramIdx, double normalized, int sampleOffset) noexcept;
    // [ui] Parameter `paramIdx` takes the host's value outside the audio (a host edit,
    // automation shown to the UI); the editor delegate is told and the page gets the
    // normalized value (as the host gave it, when it gave one). An index that names
    // no parameter, and a value that is no number, are ignored.
    void HostValueToEditor(int paramIdx, double plain);
    void HostNormalizedValueToEditor(int paramIdx, double normalized);

    // ---- 5. Host blocks ---------------------------------------------------------
    // [audio] A host block of `frames`: `attach(firstFrame, nFrames)` connects the
    // channels and attaches the host's buffers from `firstFrame` on, for each stretch
    // of at most BlockSize() frames (once for a block that fits, an empty one
    // included; not at all for a longer block while there are no buffers).
    template <typename Attach>
    void RunBlock(int frames, SampleKind kind, Attach&& attach) noexcept {
        core_.ForEachStretch(frames, [&](int firstFrame, int nFrames) {
            attach(firstFrame, nFrames);
            core_.SilenceUnconnectedInputs(nFrames);
            core_.ProcessBlock(nFrames);
            if (kind == SampleKind::kFloat32) core_.WriteBackOutputs(nFrames);
        });
    }
    // [audio] The host's channel buffers `buffers` (`count` of them, of samples of
    // `kind`) from `firstFrame` on: the host's own array for 0, else an array of the
    // core's, valid until the next call. At most one pointer per channel record.
    void* const* HostBuffersFrom(void* const* buffers, int count, int firstFrame, SampleKind kind) noexcept;

    // ---- 6. The editor's edits [ui] ---------------------------------------------
    // The editor delegate's slots 23 to 25, checked: a begin while that parameter's
    // gesture is open, and an end without a begin, are dropped; an index that names
    // no parameter is ignored; a value is clamped to [0, 1] and a value that is no
    // number (NaN or an infinity) is dropped whole. What passes goes on as the API
    // base hands it on (BeginHostParamEdit, SetParameterValueFromEditor, EndHostParamEdit).
    void BeginEditorGesture(int paramIdx);
    void EditorValue(int paramIdx, double normalized);
    void EndEditorGesture(int paramIdx);
    // Ends every gesture the editor left open; the binding calls it when the editor
    // closes (and at its own teardown), while the host can still be told.
    void EndOpenEditorGestures();

    // ---- 7. Editor size [ui] ----------------------------------------------------
    // RequestEditorResize of the API base: with an editor, `askHost(width, height)`
    // asks the host for the new logical size only when it differs from the editor's,
    // and the size is kept either way. True: the request was taken.
    template <typename AskHost>
    bool RequestEditorResize(int width, int height, AskHost&& askHost) {
        if (!plug_.HasEditor()) return true;
        if (width != plug_.EditorWidth() || height != plug_.EditorHeight()) askHost(width, height);
        plug_.SetEditorSize(width, height);
        return true;
    }

    // ---- 8. Stored state [ui] ---------------------------------------------------
    // The parameter chunk (SerializeParams) into `chunk` and the bypass flag stored
    // after it; false when the chunk could not be written.
    bool WriteState(StateChunk& chunk, BypassFlag& flag) const;
    // The parameters of a stored state, from the chunk's start: the position of the
    // bypass flag after them, or -1 when the chunk is too short for the parameters
    // (what could be read stays, and no flag is to be looked for).
    int ReadStateParams(const StateChunk& chunk);
    // [any thread] The flag's value, as the bypass parameter takes it.
    static int32_t BypassFlagValue(const BypassFlag& flag) noexcept;

private:
    void ToEditor(int paramIdx, double plain, double normalized);

    IPlugAPIBase& plug_;
    IPlugProcessor& core_;
    std::vector<void*> hostPointers_;       // HostBuffersFrom's array, one per channel record
    std::vector<bool> openEditorGestures_;  // per parameter: begun, not yet ended
};

}  // namespace cranzel
