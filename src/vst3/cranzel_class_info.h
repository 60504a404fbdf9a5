#pragma once
// The module's factory description and the one class it registers, in the SDK's
// terms; the names, codes and class ID words are the plug-in's identity
// (effect/cranzel_identity.h).

#include "effect/cranzel_identity.h"
#include "effect/cranzel_version.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace cranzel::class_info {

// Factory description.
inline constexpr const char* kFactoryVendor = kCranzelVendorName;
inline constexpr const char* kFactoryUrl = "";
inline constexpr const char* kFactoryEmail = "";
inline constexpr Steinberg::int32 kFactoryFlags = Steinberg::PFactoryInfo::kUnicode;

// The class ID from its four words, in the byte order of the SDK on this platform.
inline constexpr Steinberg::TUID kClassId =
    INLINE_UID(identity::kClassIdWord1, identity::kClassIdWord2, identity::kClassIdWord3, identity::kClassIdWord4);

// Class description.
inline constexpr Steinberg::int32 kCardinality = Steinberg::PClassInfo::kManyInstances;
inline constexpr const char* kCategory = "Audio Module Class";
inline constexpr const char* kClassName = kCranzelName;
// Simple mode supported; not distributable (processor and controller are one object).
inline constexpr Steinberg::int32 kClassFlags = Steinberg::Vst::kSimpleModeSupported;
inline constexpr const char* kSubCategories = "Fx";
inline constexpr const char* kClassVendor = "";
inline constexpr const char* kVersion = kCranzelVersionText;
inline constexpr const char* kSdkVersion = "VST 3.8.1";

}  // namespace cranzel::class_info
