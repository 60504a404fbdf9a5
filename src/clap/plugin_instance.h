#pragma once
// The checked entry layer between a CLAP host and one IPlugCLAP: the clap_plugin_t a
// factory hands out, and the extension tables behind get_extension. Every call the
// host makes passes the same checks before the binding sees it: the instance's state
// (init once; activate only when inactive, process only when active; destroy
// deactivates a host's forgotten instance first), the thread where the host can tell
// (thread-check: a main-thread call the host makes on another thread is refused),
// and null arguments; no exception leaves a call.

#include <functional>
#include <memory>

#include <clap/clap.h>

#include "clap/plug_clap.h"

namespace cranzel {

// [any thread] A new instance for `host` around the object `make` builds, or null
// when it cannot be had. The host owns it until it calls destroy.
const clap_plugin_t* MakeClapPlugin(const clap_plugin_descriptor_t* descriptor, const clap_host_t* host,
                                    const std::function<std::unique_ptr<IPlugCLAP>()>& make);

// [any thread] The binding object behind a plug-in the factory made; null for null.
IPlugCLAP* ClapBindingOf(const clap_plugin_t* plugin) noexcept;

}  // namespace cranzel
