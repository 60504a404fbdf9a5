#pragma once
// BindingEditorSlots: the editor delegate's gesture and value slots (23 to 25) and
// CloseEditorWindow, as every format binding answers them: through the editor gate of
// its binding core (framework/binding_core.h), which checks them before the host hears
// of them, and ends every gesture still open when the editor closes. A binding class
// derives from this instead of the API base and names its core; what reaches its host
// stays its own (BeginHostParamEdit, InformHostOfParamValue, EndHostParamEdit).

#include "framework/api_base.h"

namespace cranzel {

class BindingCore;

class BindingEditorSlots : public IPlugAPIBase {
public:
    using IPlugAPIBase::IPlugAPIBase;

    // [ui] Checked by the editor gate, then handed on as the API base hands them on.
    void BeginParamChangeFromEditor(int paramIdx) override;                      // 23
    void SetParameterValueFromEditor(int paramIdx, double normalized) override;  // 24
    void EndParamChangeFromEditor(int paramIdx) override;                        // 25
    // [ui] Closes the editor, then ends the gestures it left open, while the host can
    // still be told.
    void CloseEditorWindow() override;

protected:
    // [any thread] The binding's core; it lives as long as the object.
    virtual BindingCore& Binding() noexcept = 0;
};

}  // namespace cranzel
