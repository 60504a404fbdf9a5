// Interface identifiers of the SDK's view interfaces. The SDK sources compiled into
// vst3_sdk define the core and VST interface identifiers but not these; plug-in and
// hosts alike need them, so they are compiled into the SDK library too. The Linux
// run-loop interfaces, which the SDK declares on Linux only, are in
// linux_view_iids.cpp.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace Steinberg {
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)
}  // namespace Steinberg
