/*
 * Puts the C function tables of the CLAP ABI in front of one IPlugCLAP. MakeClapPlugin builds an
 * Instance on the heap and hands out the clap_plugin_t inside it, whose plugin_data leads each
 * later call back to that Instance. Main-thread calls pass through OnMain and mostly MainCall,
 * which answer a fallback before init, on the wrong thread or after an exception; audio-side calls
 * pass through Ready and look at the active flag where they need it. The flags move in the order
 * init, activate, start_processing, and Destroy unwinds whatever is still standing. GetExtension
 * hands out the constant tables that the rest of the functions fill.
 */
#include "clap/plugin_instance.h"

#include <cstring>
#include <exception>
#include <mutex>

#include "clap/clap_platform_host.h"

namespace cranzel {
namespace {

// What plugin_data points at.
struct Instance {
    // Lies inside the Instance, so the pointer the host holds stays good only while the Instance
    // keeps its address and lives; hence the heap, and no copying or moving once it is handed out.
    clap_plugin_t plugin{};
    // Kept from MakeClapPlugin until Init passes it on; the plug-in object learns of its host only
    // there.
    const clap_host_t* host = nullptr;
    std::unique_ptr<IPlugCLAP> plug;
    // Set once Init has come through without an exception. Ready answers null until then, which
    // closes nearly every entry point.
    bool initialized = false;
    // Follows the plug-in's own Activate and Deactivate; Process, StopProcessing and Reset do
    // nothing to the plug-in while it is false.
    bool active = false;
    // Only StopProcessing decides by this flag; Process runs without it.
    bool processing = false;
};

// Checks nothing: the caller must know that plugin and its plugin_data are not null.
Instance& Of(const clap_plugin_t* plugin) noexcept { return *static_cast<Instance*>(plugin->plugin_data); }

// The instance behind `plugin` once init succeeded, else null.
Instance* Ready(const clap_plugin_t* plugin) noexcept {
    if (!plugin || !plugin->plugin_data) return nullptr;
    Instance& instance = Of(plugin);
    return instance.initialized ? &instance : nullptr;
}

// The instance for a [main-thread] call: ready, and on the main thread as far as the
// host can tell.
Instance* OnMain(const clap_plugin_t* plugin) noexcept {
    Instance* instance = Ready(plugin);
    // Ready comes first because the thread question goes through Host(), which is filled in by the
    // plug-in's Init.
    return instance && instance->plug->Host().OnMainThread() ? instance : nullptr;
}

// Runs `call` on the main-thread instance; `fallback` when there is none or it throws.
template <typename Result, typename Call>
Result MainCall(const clap_plugin_t* plugin, Result fallback, Call&& call) noexcept {
    // Result is deduced from `fallback` alone, and what `call` returns is converted to it. That is
    // why the counts below pass 0u: a plain 0 would make Result an int.
    Instance* instance = OnMain(plugin);
    if (!instance) return fallback;
    try {
        return call(*instance->plug);
    } catch (const std::exception&) {
        // Exceptions must not cross into the host's C code. Only those derived from std::exception
        // end here; any other would meet noexcept and terminate the process.
        return fallback;
    }
}

// For calls without a result. Two arguments choose this overload, three the one above; the 0
// passed and returned inside is there because Result has to be a real type, and it is thrown away.
template <typename Call>
void MainCall(const clap_plugin_t* plugin, Call&& call) noexcept {
    MainCall(plugin, 0, [&](IPlugCLAP& plug) {
        call(plug);
        return 0;
    });
}

// Plug-in objects are built one at a time, as the VST 3 factory builds them.
std::mutex& CreateMutex() {
    // A function-local static is built on first use, and the language makes that first use safe
    // when several threads arrive together.
    static std::mutex mutex;
    return mutex;
}

// ---- clap_plugin ----------------------------------------------------------------------

// [ui]
bool Init(const clap_plugin_t* plugin) noexcept {
    // Cannot go through Ready or OnMain: both need the initialized flag that this call is about to
    // set.
    if (!plugin || !plugin->plugin_data) return false;
    Instance& instance = Of(plugin);
    // A second init is refused, so the host's extensions are not looked up again on a running
    // plug-in.
    if (instance.initialized) return false;
    try {
        instance.plug->Init(instance.host);
    } catch (const std::exception&) {
        return false;
    }
    // Set last, so an exception leaves the flag false and the other entry points closed.
    instance.initialized = true;
    return true;
}

// [ui]
void Deactivate(const clap_plugin_t* plugin) noexcept;

// Undoes whatever the host left standing, in reverse order: deactivate, Shutdown, the plug-in
// object, the run loop. It takes the Instance without OnMain, so one whose init failed or never
// came is freed as well.
void Destroy(const clap_plugin_t* plugin) noexcept {
    if (!plugin || !plugin->plugin_data) return;
    // Takes back the ownership MakeClapPlugin released. The Instance goes on every way out, an
    // exception included, and `plugin` with it, so nothing may read `plugin` after this function.
    std::unique_ptr<Instance> instance(static_cast<Instance*>(plugin->plugin_data));
    try {
        if (instance->initialized) {
            if (instance->active) {
                instance->processing = false;
                instance->plug->Deactivate();
            }
            instance->plug->Shutdown();
        }
        // Both values are read before reset(), since afterwards the object is gone. The owner is a
        // bare address from then on, good for telling instances apart but not for dereferencing.
        const bool joined = instance->initialized;
        const void* owner = instance->plug.get();
        instance->plug.reset();  // its timers go while its host is still there
        if (joined) clap_platform::LeaveRunLoop(owner);
    } catch (const std::exception&) {}
}

// [ui]
bool Activate(const clap_plugin_t* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames) noexcept {
    Instance* instance = OnMain(plugin);
    // Activating twice without a deactivate between is refused: the second call returns false and
    // the first set-up keeps running.
    if (!instance || instance->active) return false;
    try {
        // On a refusal or an exception the flag stays false, so Process goes on answering
        // CLAP_PROCESS_ERROR.
        if (!instance->plug->Activate(sampleRate, minFrames, maxFrames)) return false;
    } catch (const std::exception&) {
        return false;
    }
    instance->active = true;
    return true;
}

void Deactivate(const clap_plugin_t* plugin) noexcept {
    Instance* instance = OnMain(plugin);
    if (!instance || !instance->active) return;
    try {
        instance->plug->Deactivate();
    } catch (const std::exception&) {}
    // Cleared even when the plug-in threw, so no block reaches a half-deactivated plug-in and a
    // new activate is possible.
    instance->active = false;
    instance->processing = false;
}

// [set-up] On the audio thread, never during a block.
bool StartProcessing(const clap_plugin_t* plugin) noexcept {
    // Ready instead of OnMain, because this call comes on the audio thread, where the main-thread
    // check would turn it away.
    Instance* instance = Ready(plugin);
    if (!instance || !instance->active) return false;
    instance->processing = true;
    return true;
}

void StopProcessing(const clap_plugin_t* plugin) noexcept {
    Instance* instance = Ready(plugin);
    // Only a stop that ends a start resets the DSP. After start, stop, stop, the second stop
    // returns here and ResetDsp has run once.
    if (!instance || !instance->active || !instance->processing) return;
    instance->processing = false;
    try {
        instance->plug->ResetDsp();
    } catch (const std::exception&) {}
}

void Reset(const clap_plugin_t* plugin) noexcept {
    Instance* instance = Ready(plugin);
    // Needs activation but no running processing, and leaves the processing flag as it was, so a
    // host can reset in mid-run and carry on.
    if (!instance || !instance->active) return;
    try {
        instance->plug->ResetDsp();
    } catch (const std::exception&) {}
}

// [audio]
clap_process_status Process(const clap_plugin_t* plugin, const clap_process_t* process) noexcept {
    Instance* instance = Ready(plugin);
    // A host that forgot start_processing still gets its block: only activation counts.
    if (!instance || !instance->active || !process) return CLAP_PROCESS_ERROR;
    // Needs no try block: IPlugCLAP::Process is itself noexcept.
    return instance->plug->Process(*process);
}

// [ui]
void OnMainThread(const clap_plugin_t* plugin) noexcept {
    MainCall(plugin, [](IPlugCLAP& plug) { plug.OnMainThread(); });
}

// ---- audio-ports [main-thread] -------------------------------------------------------------

uint32_t AudioPortsCount(const clap_plugin_t* plugin, bool isInput) noexcept {
    // A host that asks too early or on the wrong thread is told there are no ports.
    return MainCall(plugin, 0u, [&](IPlugCLAP& plug) { return plug.AudioPortCount(isInput); });
}

bool AudioPortsGet(const clap_plugin_t* plugin, uint32_t index, bool isInput, clap_audio_port_info_t* info) noexcept {
    if (!info) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.AudioPortInfo(index, isInput, *info); });
}

// This table, like those below, is filled by position, so the functions must stand in the order of
// the CLAP struct. The tables are constant and shared by all instances; what differs per instance
// comes in through `plugin`.
const clap_plugin_audio_ports_t kAudioPorts = {AudioPortsCount, AudioPortsGet};

// ---- params ------------------------------------------------------------------------------

uint32_t ParamsCount(const clap_plugin_t* plugin) noexcept {
    return MainCall(plugin, 0u, [](IPlugCLAP& plug) { return plug.ParamCount(); });
}

bool ParamsGetInfo(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info) noexcept {
    if (!info) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.ParamInfo(index, *info); });
}

bool ParamsGetValue(const clap_plugin_t* plugin, clap_id id, double* value) noexcept {
    // Tested before MainCall because the lambda dereferences the pointer to form the reference
    // that ParamValue writes to.
    if (!value) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.ParamValue(id, *value); });
}

bool ParamsValueToText(const clap_plugin_t* plugin, clap_id id, double value, char* text, uint32_t capacity) noexcept {
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.ValueToText(id, value, text, capacity); });
}

bool ParamsTextToValue(const clap_plugin_t* plugin, clap_id id, const char* text, double* value) noexcept {
    if (!text || !value) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.TextToValue(id, text, *value); });
}

// [audio or ui, never during a block: audio while active]
void ParamsFlush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out) noexcept {
    // Ready alone, since a flush comes on the audio thread while active and on the main thread
    // otherwise. The active flag is not asked for: an inactive plug-in still takes parameter
    // changes this way.
    Instance* instance = Ready(plugin);
    if (!instance) return;
    instance->plug->Flush(in, out);
}

const clap_plugin_params_t kParams = {ParamsCount,       ParamsGetInfo,     ParamsGetValue,
                                      ParamsValueToText, ParamsTextToValue, ParamsFlush};

// ---- state, latency, render [main-thread] ----------------------------------------------------

bool StateSave(const clap_plugin_t* plugin, const clap_ostream_t* stream) noexcept {
    if (!stream) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.SaveState(*stream); });
}

bool StateLoad(const clap_plugin_t* plugin, const clap_istream_t* stream) noexcept {
    if (!stream) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.LoadState(*stream); });
}

const clap_plugin_state_t kState = {StateSave, StateLoad};

uint32_t LatencyGet(const clap_plugin_t* plugin) noexcept {
    return MainCall(plugin, 0u, [](IPlugCLAP& plug) { return plug.LatencyFrames(); });
}

const clap_plugin_latency_t kLatency = {LatencyGet};

// Answers without looking at the instance: false tells the host it may render faster or slower
// than real time.
bool RenderHasHardRealtimeRequirement(const clap_plugin_t*) noexcept { return false; }

bool RenderSet(const clap_plugin_t* plugin, clap_plugin_render_mode mode) noexcept {
    // Any other mode is refused before it reaches the plug-in, so the mode set earlier stays in
    // force.
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) {
        plug.SetRenderMode(mode);
        return true;
    });
}

const clap_plugin_render_t kRender = {RenderHasHardRealtimeRequirement, RenderSet};

// ---- gui [main-thread] ---------------------------------------------------------------------

bool GuiIsApiSupported(const clap_plugin_t* plugin, const char* api, bool isFloating) noexcept {
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.GuiIsApiSupported(api, isFloating); });
}

bool GuiGetPreferredApi(const clap_plugin_t* plugin, const char** api, bool* isFloating) noexcept {
    if (!api || !isFloating) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) {
        // Without an editor the answer is false and neither output is written.
        if (!plug.HasEditor()) return false;
        *api = clap_platform::EditorWindowApi();
        *isFloating = false;
        return true;
    });
}

bool GuiCreate(const clap_plugin_t* plugin, const char* api, bool isFloating) noexcept {
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.GuiCreate(api, isFloating); });
}

void GuiDestroy(const clap_plugin_t* plugin) noexcept {
    MainCall(plugin, [](IPlugCLAP& plug) { plug.GuiDestroy(); });
}

bool GuiSetScale(const clap_plugin_t* plugin, double scale) noexcept {
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.GuiSetScale(scale); });
}

bool GuiGetSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) noexcept {
    if (!width || !height) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.GuiGetSize(*width, *height); });
}

bool GuiCanResize(const clap_plugin_t* plugin) noexcept {
    return MainCall(plugin, false, [](IPlugCLAP& plug) { return plug.GuiCanResize(); });
}

bool GuiGetResizeHints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints) noexcept {
    if (!hints) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.GuiGetResizeHints(*hints); });
}

bool GuiAdjustSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) noexcept {
    if (!width || !height) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.GuiAdjustSize(*width, *height); });
}

bool GuiSetSize(const clap_plugin_t* plugin, uint32_t width, uint32_t height) noexcept {
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.GuiSetSize(width, height); });
}

bool GuiSetParent(const clap_plugin_t* plugin, const clap_window_t* window) noexcept {
    if (!window) return false;
    return MainCall(plugin, false, [&](IPlugCLAP& plug) { return plug.GuiSetParent(*window); });
}

// Floating windows are not offered.
bool GuiSetTransient(const clap_plugin_t*, const clap_window_t*) noexcept { return false; }

// Does nothing, as the editor sits inside the host's own window. The slot is still filled because
// a host may call through it without testing for null.
void GuiSuggestTitle(const clap_plugin_t*, const char*) noexcept {}

bool GuiShow(const clap_plugin_t* plugin) noexcept {
    return MainCall(plugin, false, [](IPlugCLAP& plug) { return plug.GuiShow(); });
}

bool GuiHide(const clap_plugin_t* plugin) noexcept {
    return MainCall(plugin, false, [](IPlugCLAP& plug) { return plug.GuiHide(); });
}

// Several neighbours share a signature, GuiShow and GuiHide or GuiCanResize for example, so a
// swapped pair would compile without complaint.
const clap_plugin_gui_t kGui = {GuiIsApiSupported, GuiGetPreferredApi, GuiCreate,         GuiDestroy,    GuiSetScale,
                                GuiGetSize,        GuiCanResize,       GuiGetResizeHints, GuiAdjustSize, GuiSetSize,
                                GuiSetParent,      GuiSetTransient,    GuiSuggestTitle,   GuiShow,       GuiHide};

// ---- timer-support, posix-fd-support [main-thread] -----------------------------------------

void TimerSupportOnTimer(const clap_plugin_t* plugin, clap_id timerId) noexcept {
    // The plug-in's address tells clap_platform whose timer this is; Destroy passes the same
    // address as the owner when it leaves the run loop.
    MainCall(plugin, [&](IPlugCLAP& plug) { clap_platform::OnHostTimer(&plug, timerId); });
}

const clap_plugin_timer_support_t kTimerSupport = {TimerSupportOnTimer};

void PosixFdSupportOnFd(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags) noexcept {
    MainCall(plugin, [&](IPlugCLAP& plug) { clap_platform::OnHostFd(&plug, fd, flags); });
}

const clap_plugin_posix_fd_support_t kPosixFdSupport = {PosixFdSupportOnFd};

// [any thread]
const void* GetExtension(const clap_plugin_t* plugin, const char* id) noexcept {
    if (!plugin || !id) return nullptr;
    // Compared by content, because the host's string need not share an address with the constant.
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kLatency;
    if (std::strcmp(id, CLAP_EXT_RENDER) == 0) return &kRender;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) {
        // Goes by the plug-in object, not by the initialized flag, so the answer is the same
        // before and after init. A plug-in without an editor looks to the host like one that
        // doesn't know the extension.
        const Instance& instance = Of(plugin);
        return instance.plug && instance.plug->HasEditor() ? &kGui : nullptr;
    }
    // The two tables are compiled in everywhere but offered only where clap_platform says so;
    // elsewhere these ids end in null like an unknown one.
    if (clap_platform::OffersTimerAndFdSupport()) {
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimerSupport;
        if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &kPosixFdSupport;
    }
    return nullptr;
}

}  // namespace

const clap_plugin_t* MakeClapPlugin(const clap_plugin_descriptor_t* descriptor, const clap_host_t* host,
                                    const std::function<std::unique_ptr<IPlugCLAP>()>& make) {
    if (!host || !clap_version_is_compatible(host->clap_version)) return nullptr;
    try {
        auto instance = std::make_unique<Instance>();
        {
            // The lock covers the construction alone and is released before the result is looked
            // at.
            std::lock_guard lock(CreateMutex());
            instance->plug = make();
        }
        // The Instance is still owned by the unique_ptr here, so a null plug-in, like an exception
        // from `make`, frees it and the host gets null.
        if (!instance->plug) return nullptr;
        instance->host = host;
        // Storing instance.get() as plugin_data closes the circle: host pointer to clap_plugin_t,
        // plugin_data to Instance, Instance to the IPlugCLAP.
        instance->plugin = clap_plugin_t{descriptor,      instance.get(), Init,  Destroy, Activate,     Deactivate,
                                         StartProcessing, StopProcessing, Reset, Process, GetExtension, OnMainThread};
        // From here the host owns the Instance through this pointer, and only Destroy gives it
        // back.
        return &instance.release()->plugin;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Works before init too, as it doesn't ask for the initialized flag. The pointer is borrowed: the
// Instance keeps ownership, and it dangles once Destroy has run.
IPlugCLAP* ClapBindingOf(const clap_plugin_t* plugin) noexcept {
    return plugin && plugin->plugin_data ? Of(plugin).plug.get() : nullptr;
}

}  // namespace cranzel
