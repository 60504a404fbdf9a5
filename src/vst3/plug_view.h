#pragma once
// IPlugVST3View: the plug view IPlugVST3::createView hands the host. It draws
// nothing itself: it opens the plug-in's editor in the window the host attaches it
// to, negotiates the editor's size and passes the host's keys to the plug-in.
//
//   1. createView("editor") -> setFrame -> attached(parent, type): for the
//      platform's window type the frame's run loop is offered to the platform and
//      the editor opens in `parent`; another type opens nothing.
//   2. getSize, checkSizeConstraint, onSize, canResize: the editor's size and its
//      limits; this view never lets the host resize an editor that does not allow it.
//      The host sees physical pixels: the editor's logical size at the editor's scale
//      (framework/editor_scale.h), the host's content scale factor once it set one,
//      else the desktop's. A new scale while the editor is open asks the host to
//      resize the view (resizeView) and refits the browser, whose page keeps its
//      logical size and is zoomed by the scale.
//   3. onKeyDown / onKeyUp: to the plug-in's key handlers (kResultTrue when handled).
//   4. removed() closes the editor; the host may attach the same view again.
//   5. The host releases the view: the plug-in forgets it (RequestEditorResize never
//      reaches a view that is gone) and the view's reference to the plug-in goes.
//
// The view holds the plug-in alive, never the other way round.
//
// Threads: every call comes on the host's UI thread.

#include "base/source/fobject.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/pluginview.h"

namespace cranzel {

class IPlugVST3;

class IPlugVST3View final : public Steinberg::CPluginView, public Steinberg::IPlugViewContentScaleSupport {
public:
    // [ui] Takes a reference to `owner`; the view starts with one reference, the host's.
    explicit IPlugVST3View(IPlugVST3& owner);

    // ---- IPlugView [ui] ----------------------------------------------------------
    // kResultTrue for the platform's window type when the plug-in has an editor.
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    // Opens the editor in `parent` for the platform's window type, nothing for any
    // other; kResultTrue either way. kResultFalse without an editor.
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    // Closes the editor.
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel(float distance) override;
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
    // (0, 0, editor width, editor height), scaled.
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    // Refused (kResultFalse) unless the host may resize the editor.
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;
    // Keeps the frame and tells the plug-in, which resizes through it.
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    // Brings the rectangle's size inside the editor's limits; right and bottom move
    // only when the size had to change.
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* proposed) override;

    // ---- IPlugViewContentScaleSupport [ui] ---------------------------------------
    // The host's factor becomes the editor's scale (an unusable one is ignored); a
    // change while attached resizes the view through the frame and refits the page.
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    // ---- FUnknown [any thread] ---------------------------------------------------
    // IPlugViewContentScaleSupport, IPlugView and FUnknown (the IPlugView identity).
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return CPluginView::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return CPluginView::release(); }

private:
    // [ui, last release] Tells the plug-in the view is gone.
    ~IPlugVST3View() override;

    // The editor's size in the host's physical pixels.
    Steinberg::ViewRect ScaledEditorRect() const;
    // [ui] resizeView to ScaledEditorRect, when the host gave a frame.
    void AskHostForScaledSize();
    Steinberg::tresult ForwardKey(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers,
                                  bool down);

    Steinberg::IPtr<IPlugVST3> owner_;
};

}  // namespace cranzel
