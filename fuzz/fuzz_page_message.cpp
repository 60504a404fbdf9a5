// libFuzzer target: the page message reader and the plug-in's dispatcher behind it.
//
// Any text goes to the reader, then to the plug-in itself as the page's message, with
// a host handler that checks what a host would record: values in [0, 1], gestures in
// pairs. After the text, every parameter keeps a value in its range, and closing the
// editor ends every gesture still open.

#include <cstdint>
#include <string>

#include "editor/page_message.h"
#include "vst3/vst3_cranzel.h"
#include "fuzz_host.h"

using namespace cranzel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto message = cranzel::ReadPageMessage(text, 5)) {
        if (const auto* value = std::get_if<cranzel::ParamValueFromPage>(&*message)) {
            Check(value->paramIdx >= 0 && value->paramIdx < 5 && std::isfinite(value->normalized));
        }
    }

    Steinberg::IPtr<cranzel::Cranzel> plugin = Steinberg::owned(new cranzel::Cranzel());
    CheckingHandler handler;
    Check(plugin->initialize(nullptr) == Steinberg::kResultOk);
    plugin->setComponentHandler(&handler);
    // Each line is one message, as the page posts them one after another.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        plugin->OnPageMessage(text.substr(start, end - start));
        start = end + 1;
    }
    for (int i = 0; i < plugin->NParams(); ++i) {
        const double value = plugin->GetParam(i)->GetValue();
        Check(value >= 0.0 && value <= 100.0);
    }
    plugin->CloseEditorWindow();
    Check(handler.AllEnded());
    plugin->setComponentHandler(nullptr);
    plugin->terminate();
    return 0;
}
