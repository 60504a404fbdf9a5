#pragma once
// HostCallRecorder<Base>: a plug-in object's framework chain (Base, an API base or a
// class derived from one) whose calls towards the host and the plug-in's message
// handler are written to a CallLog, one line each. Values are written with 17
// significant digits, so a line tells two doubles apart exactly. The doubles built on
// it add what their own tests look at (parameters, editor-side calls, keys).

#include "call_log.h"

namespace cranzel::test {

template <typename Base>
class HostCallRecorder : public Base, public CallLog {
public:
    using Base::Base;

    // What RequestEditorResize answers (a host that refuses by default).
    bool resizeAnswer = false;

    void BeginHostParamEdit(int idx) override { Record("BeginHostParamEdit(%d)", idx); }
    void InformHostOfParamValue(int idx, double normalized) override {
        Record("InformHostOfParamValue(%d,%.17g)", idx, normalized);
    }
    void EndHostParamEdit(int idx) override { Record("EndHostParamEdit(%d)", idx); }
    bool RequestEditorResize(int width, int height) override {
        Record("RequestEditorResize(%d,%d)", width, height);
        return resizeAnswer;
    }
    // Recorded, then answered by AnswerEditorMessage.
    bool HandleEditorMessage(int msgTag, int ctrlTag, int size, const void* data) override {
        Record("HandleEditorMessage(%d,%d,%d)", msgTag, ctrlTag, size);
        return AnswerEditorMessage(msgTag, ctrlTag, size, data);
    }

protected:
    // The plug-in's own message handler: takes every message unless a double says otherwise.
    virtual bool AnswerEditorMessage(int /*msgTag*/, int /*ctrlTag*/, int /*size*/, const void* /*data*/) {
        return true;
    }
};

}  // namespace cranzel::test
