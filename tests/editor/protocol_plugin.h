#pragma once
// ProtocolPlugin: the plug-in object's framework chain (editor delegate, web editor
// delegate, plug-in base, API base) with the plug-in's own five parameters, writing
// down every call that reaches the host, the plug-in's message handler or its key
// handlers, one readable line each, so a test can compare exact sequences.

#include <functional>
#include <string>
#include <vector>

#include "effect/cranzel_definition.h"
#include "framework/api_base.h"
#include "host_call_recorder.h"

namespace cranzel::test {

struct ReceivedMessage {
    int msgTag = 0;
    int ctrlTag = 0;
    int size = 0;
    bool hasBytes = false;
    std::vector<uint8_t> bytes;
};

class ProtocolPlugin : public HostCallRecorder<IPlugAPIBase> {
public:
    ProtocolPlugin() : HostCallRecorder(MakeCranzelConfig()) {
        InitCranzelParams([this](int index) { return GetParam(index); });
    }

    std::vector<ReceivedMessage> messages;
    std::vector<KeyPress> keys;
    // Answers HandleEditorMessage after it was recorded (the plug-in's own handler).
    std::function<bool(int msgTag)> answerMessage;

    // The key handlers are recorded, then answered by the web editor delegate.
    bool HandleEditorKeyDown(const KeyPress& key) override {
        Record("HandleEditorKeyDown(%d,%s)", key.vk, key.utf8);
        keys.push_back(key);
        return WebViewEditorDelegate::HandleEditorKeyDown(key);
    }
    bool HandleEditorKeyUp(const KeyPress& key) override {
        Record("HandleEditorKeyUp(%d,%s)", key.vk, key.utf8);
        keys.push_back(key);
        return WebViewEditorDelegate::HandleEditorKeyUp(key);
    }

    using IPlugAPIBase::midiMsgsFromEditor_;
    using IWebView::Browser;
    using WebViewEditorDelegate::SetEditorStartupCallback;

    std::vector<double> Values() const { return ParamValues(*this); }

protected:
    // Keeps the message (tags, size and bytes) for the test.
    bool AnswerEditorMessage(int msgTag, int ctrlTag, int size, const void* data) override {
        ReceivedMessage message{msgTag, ctrlTag, size, data != nullptr, {}};
        if (data && size > 0)
            message.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        messages.push_back(std::move(message));
        return answerMessage ? answerMessage(msgTag) : true;
    }
};

}  // namespace cranzel::test
