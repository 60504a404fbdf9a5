// On Linux nothing is posted. The host's window belongs to the host's own X
// connection and toolkit; a key event we made up would arrive flagged as synthetic,
// which toolkits commonly ignore, and sending it to a window that has just gone away
// raises an X error whose default handler ends the whole host process. Catching that
// error means replacing the process-wide Xlib error handler, which the host may rely
// on itself. The plug-in's own key handlers forward nothing in any case, so the seam
// stays empty here rather than risk the host.

#include "platform/post_key.h"

namespace cranzel::platform {

void PostKeyDownToWindow(void*, int) noexcept {}

}  // namespace cranzel::platform
