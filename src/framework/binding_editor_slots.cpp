/*
 * Routes the editor's gesture and value calls through the binding core, which filters them before
 * the host is told.
 */
#include "framework/binding_editor_slots.h"

#include "framework/binding_core.h"

namespace cranzel {

void BindingEditorSlots::BeginParamChangeFromEditor(int paramIdx) { Binding().BeginEditorGesture(paramIdx); }

void BindingEditorSlots::SetParameterValueFromEditor(int paramIdx, double normalized) {
    Binding().EditorValue(paramIdx, normalized);
}

void BindingEditorSlots::EndParamChangeFromEditor(int paramIdx) { Binding().EndEditorGesture(paramIdx); }

void BindingEditorSlots::CloseEditorWindow() {
    // Closing comes first, so the sweep also ends gestures begun during it.
    IPlugAPIBase::CloseEditorWindow();
    Binding().EndOpenEditorGestures();
}

}  // namespace cranzel
