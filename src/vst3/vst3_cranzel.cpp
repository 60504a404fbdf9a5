#include "vst3/vst3_cranzel.h"

#include <exception>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "vst3/entry/create_instance.h"

namespace cranzel {

template class CranzelPlugin<IPlugVST3>;

Steinberg::FUnknown* CreateCranzelInstance(void*) {
    try {
        // The new object's one reference goes to the caller.
        return static_cast<Steinberg::Vst::IAudioProcessor*>(new Cranzel());
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace cranzel
