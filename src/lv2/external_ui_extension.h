#pragma once
// The external-UI extension as LV2 hosts speak it, for hosts that cannot embed a UI
// in a window of theirs: the UI opens a top-level window of its own, and the host
// drives it through three calls and learns from one callback that the user closed it.
//
//   1. The host instantiates the UI of class kExternalUiWidgetUri, offering its side
//      as the feature kExternalUiHostUri (older hosts: kExternalUiLegacyUri) with an
//      Lv2ExternalUiHost. The widget the UI hands back points at an
//      Lv2ExternalUiWidget: the first member of the UI's own object.
//   2. show and hide, as often as the host likes: the window appears and goes.
//   3. run, regularly on the host's UI thread while the UI exists: the UI serves its
//      window and everything else it has to do there.
//   4. The user closes the window: during a run, the UI calls ui_closed with the
//      controller the host gave at instantiation. The UI is then spent; the host
//      calls cleanup (a host that shows it again anyway finds it working).
//   5. cleanup ends the UI, whether or not it was closed.
//
// Every call comes on the host's UI thread.

#include <lv2/ui/ui.h>

namespace cranzel {

// The UI class and the host's feature.
inline constexpr const char* kExternalUiWidgetUri = "http://kxstudio.sf.net/ns/lv2ext/external-ui#Widget";
inline constexpr const char* kExternalUiHostUri = "http://kxstudio.sf.net/ns/lv2ext/external-ui#Host";
// What older hosts call the feature (and the UI class); the feature's data is the same.
inline constexpr const char* kExternalUiLegacyUri = "http://lv2plug.in/ns/extensions/ui#external";

// What the host calls, each with the widget's own address.
struct Lv2ExternalUiWidget {
    void (*run)(Lv2ExternalUiWidget* widget);
    void (*show)(Lv2ExternalUiWidget* widget);
    void (*hide)(Lv2ExternalUiWidget* widget);
};

// The host's side, the data of its feature.
struct Lv2ExternalUiHost {
    // Called by the UI when the user has closed its window.
    void (*ui_closed)(LV2UI_Controller controller);
    // The instance's name as the host shows it (a track's plug-in, say); may be null.
    const char* plugin_human_id;
};

}  // namespace cranzel
