#pragma once
// The plug-in class with a few of its editor calls recorded, and the host frame that
// records what the plug-in asks of it (RecordingFrame, tests/support). Keys can be
// answered as handled, and opening the editor opens no browser, so that the view can
// be driven without a display.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vst3/vst3_cranzel.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "recording_frame.h"
#include "ref_counted.h"

namespace cranzel::test {

class EditorRecordingCranzel final : public Cranzel {
public:
    static Steinberg::IPtr<EditorRecordingCranzel> Make() { return Steinberg::owned(new EditorRecordingCranzel()); }
    ~EditorRecordingCranzel() override { StopIdleTimer(); }

    struct Key {
        bool down;
        KeyPress press;
    };
    struct SentData {
        int msgTag;
        std::vector<uint8_t> bytes;
    };

    std::vector<Key> keys;
    std::vector<SentData> sent;
    std::vector<void*> openedIn;
    int closes = 0;
    // Answers for the key handlers; unset: the plug-in class's own answer.
    std::optional<bool> keyAnswer;
    // Called when the editor opens, before anything else is recorded.
    std::function<void()> onOpen;

    bool HandleEditorKeyDown(const KeyPress& key) override {
        keys.push_back({true, key});
        return keyAnswer ? *keyAnswer : Cranzel::HandleEditorKeyDown(key);
    }
    bool HandleEditorKeyUp(const KeyPress& key) override {
        keys.push_back({false, key});
        return keyAnswer ? *keyAnswer : Cranzel::HandleEditorKeyUp(key);
    }
    void SendDataToEditor(int msgTag, int dataSize, const void* data) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({msgTag, bytes ? std::vector<uint8_t>(bytes, bytes + dataSize) : std::vector<uint8_t>{}});
    }
    void* OpenEditorWindow(void* parent) override {
        if (onOpen) onOpen();
        openedIn.push_back(parent);
        return parent;
    }
    void CloseEditorWindow() override { ++closes; }
    // The desktop's scale the plug-in learns, whatever display the test runs on; the
    // windows it was asked for (null: before the view had one).
    float desktopScale = 1.0f;
    std::vector<void*> scaleAskedFor;
    float DesktopScaleFor(void* parent) override {
        scaleAskedFor.push_back(parent);
        return desktopScale;
    }
    // The editor's window sizes the view reported, logical.
    std::vector<std::pair<int, int>> resized;
    void OnEditorWindowResized(int width, int height) override {
        resized.emplace_back(width, height);
        Cranzel::OnEditorWindowResized(width, height);
    }

    using IWebView::Browser;

private:
    EditorRecordingCranzel() = default;
};

// The reference count of a VST 3 object, left as it was.
inline Steinberg::uint32 RefCount(Steinberg::FUnknown* object) {
    object->addRef();
    return object->release();
}

// The editor view of `plug`, owned by the caller.
inline Steinberg::IPtr<Steinberg::IPlugView> MakeView(IPlugVST3& plug) {
    return Steinberg::owned(plug.createView("editor"));
}

}  // namespace cranzel::test
