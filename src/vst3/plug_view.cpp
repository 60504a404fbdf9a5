#include "vst3/plug_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>

#include "framework/editor_scale.h"
#include "framework/host_identification.h"
#include "vst3/vst3_host.h"
#include "vst3/plug_vst3.h"
#include "vst3/view_keys.h"

namespace cranzel {
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::tresult;

namespace {

// A side of a host's rectangle, computed without overflow and kept in int32.
int32_t Extent(Steinberg::int32 from, Steinberg::int32 to) {
    const int64_t extent = static_cast<int64_t>(to) - from;
    return static_cast<int32_t>(
        std::clamp<int64_t>(extent, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

Steinberg::int32 Edge(Steinberg::int32 origin, int32_t extent) {
    const int64_t edge = static_cast<int64_t>(origin) + extent;
    return static_cast<Steinberg::int32>(std::clamp<int64_t>(edge, std::numeric_limits<Steinberg::int32>::min(),
                                                             std::numeric_limits<Steinberg::int32>::max()));
}

}  // namespace

IPlugVST3View::IPlugVST3View(IPlugVST3& owner) : owner_(&owner) {}

IPlugVST3View::~IPlugVST3View() {
    // A host that releases an attached view without removing it first would leave the
    // browser open in a window that is going away; close it, unless a later view owns it.
    if (systemWindow && owner_->HasEditor() && owner_->LastEditorView() == this) {
        try {
            owner_->CloseEditorWindow();
        } catch (const std::exception&) {}
    }
    owner_->EditorViewDestroyed(this);
}

tresult PLUGIN_API IPlugVST3View::queryInterface(const Steinberg::TUID iid, void** obj) {
    if (!obj) return Steinberg::kInvalidArgument;
    QUERY_INTERFACE(iid, obj, Steinberg::IPlugViewContentScaleSupport::iid, Steinberg::IPlugViewContentScaleSupport)
    QUERY_INTERFACE(iid, obj, Steinberg::IPlugView::iid, Steinberg::IPlugView)
    QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::IPlugView)
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(Steinberg::FIDString type) {
    if (!owner_->HasEditor() || !type) return kResultFalse;
    return std::strcmp(type, vst3::EditorWindowType()) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, Steinberg::FIDString type) {
    if (!owner_->HasEditor()) return kResultFalse;
    if (!type || std::strcmp(type, vst3::EditorWindowType()) != 0) return kResultTrue;
    try {
        // The run loop first: the editor's browser needs it from its first step.
        vst3::OfferViewFrame(plugFrame);
        CPluginView::attached(parent, type);
        // The window may sit on a desktop of another scale than the one getSize was
        // answered for: then the host's window must follow the new size.
        const bool rescaled = owner_->RefreshDesktopScale(parent);
        owner_->OpenEditorWindow(parent);
        if (rescaled) AskHostForScaledSize();
    } catch (const std::exception&) {
        return kResultFalse;
    }
    return kResultTrue;
}

tresult PLUGIN_API IPlugVST3View::removed() {
    if (owner_->HasEditor()) {
        try {
            owner_->CloseEditorWindow();
        } catch (const std::exception&) {}
    }
    return CPluginView::removed();
}

tresult PLUGIN_API IPlugVST3View::onWheel(float) { return kResultFalse; }

tresult PLUGIN_API IPlugVST3View::onFocus(Steinberg::TBool) { return kResultFalse; }

tresult PLUGIN_API IPlugVST3View::onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) {
    return ForwardKey(key, keyCode, modifiers, true);
}

tresult PLUGIN_API IPlugVST3View::onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) {
    return ForwardKey(key, keyCode, modifiers, false);
}

tresult IPlugVST3View::ForwardKey(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers,
                                  bool down) {
    KeyPress press;
    if (owner_->HostKind() == kHostReaper) {
        // This host sends the view keys it also uses itself: only the space bar
        // goes on, so the plug-in can decide whether the transport gets it.
        if (keyCode != vst3::kKeySpace) return kResultFalse;
        press = vst3::SpaceKeyPress(modifiers);
    } else {
        press = vst3::TranslateKeyEvent(static_cast<char16_t>(key), keyCode, modifiers);
    }
    try {
        const bool handled = down ? owner_->HandleEditorKeyDown(press) : owner_->HandleEditorKeyUp(press);
        return handled ? kResultTrue : kResultFalse;
    } catch (const std::exception&) {
        return kResultFalse;
    }
}

tresult PLUGIN_API IPlugVST3View::getSize(Steinberg::ViewRect* size) {
    if (!owner_->HasEditor()) return kResultFalse;
    if (!size) return Steinberg::kInvalidArgument;
    *size = ScaledEditorRect();
    return kResultOk;
}

Steinberg::ViewRect IPlugVST3View::ScaledEditorRect() const {
    const float scale = owner_->EditorScale();
    return Steinberg::ViewRect(0, 0, ScaledLength(owner_->EditorWidth(), scale),
                               ScaledLength(owner_->EditorHeight(), scale));
}

void IPlugVST3View::AskHostForScaledSize() {
    if (!plugFrame) return;
    Steinberg::ViewRect size = ScaledEditorRect();
    plugFrame->resizeView(this, &size);
}

tresult PLUGIN_API IPlugVST3View::onSize(Steinberg::ViewRect* newSize) {
    if (!newSize || !owner_->HostCanResize()) return kResultFalse;
    rect = *newSize;
    const float scale = owner_->EditorScale();
    try {
        owner_->OnEditorWindowResized(LogicalLength(Extent(newSize->left, newSize->right), scale),
                                      LogicalLength(Extent(newSize->top, newSize->bottom), scale));
    } catch (const std::exception&) {
        return kResultFalse;
    }
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::setFrame(Steinberg::IPlugFrame* frame) {
    const tresult result = CPluginView::setFrame(frame);
    owner_->EditorViewFrameChanged(this, frame);
    return result;
}

tresult PLUGIN_API IPlugVST3View::canResize() {
    return owner_->HasEditor() && owner_->HostCanResize() ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::checkSizeConstraint(Steinberg::ViewRect* proposed) {
    if (!proposed) return Steinberg::kInvalidArgument;
    // The limits are logical: the host's physical rectangle is measured at the
    // editor's scale, and only a size that had to change is written back, scaled.
    const float scale = owner_->EditorScale();
    int width = LogicalLength(Extent(proposed->left, proposed->right), scale);
    int height = LogicalLength(Extent(proposed->top, proposed->bottom), scale);
    if (!owner_->ConstrainEditorSize(width, height)) {
        proposed->right = Edge(proposed->left, ScaledLength(width, scale));
        proposed->bottom = Edge(proposed->top, ScaledLength(height, scale));
    }
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::setContentScaleFactor(ScaleFactor factor) {
    const float before = owner_->EditorScale();
    try {
        owner_->SetEditorScale(factor);
        // Closed, the next getSize tells the host; open, the host's window and the
        // page follow at once. The page keeps its logical size and is zoomed anew.
        if (owner_->EditorScale() != before && systemWindow) {
            AskHostForScaledSize();
            owner_->OnEditorWindowResized(owner_->EditorWidth(), owner_->EditorHeight());
        }
    } catch (const std::exception&) {}
    return kResultOk;
}

}  // namespace cranzel
