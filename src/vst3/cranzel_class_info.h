#pragma once
// The module's identity toward VST 3 hosts: the factory description and the one
// class it registers. Hosts store the class ID in their projects, so it never changes.

#include "effect/cranzel_definition.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace cranzel::class_info {

// Factory description.
inline constexpr const char* kFactoryVendor = kCranzelVendorName;
inline constexpr const char* kFactoryUrl = "";
inline constexpr const char* kFactoryEmail = "";
inline constexpr Steinberg::int32 kFactoryFlags = Steinberg::PFactoryInfo::kUnicode;

// The class ID, from its four words. The SDK lays them out in COM order on Windows
// (memory bytes 0D E7 AE F2 DE 00 4E 4F 57 71 66 72 43 72 7A 6C) and in plain order
// elsewhere; the text form F2AEE70D00DE4F4E5771667243727A6C is the same everywhere.
// The last two words are the manufacturer code "Wqfr" and the plug-in code "Crzl".
inline constexpr Steinberg::uint32 kClassIdWord1 = 0xF2AEE70D;
inline constexpr Steinberg::uint32 kClassIdWord2 = 0x00DE4F4E;
inline constexpr Steinberg::uint32 kClassIdWord3 = 0x57716672;
inline constexpr Steinberg::uint32 kClassIdWord4 = 0x43727A6C;
inline constexpr Steinberg::TUID kClassId = INLINE_UID(kClassIdWord1, kClassIdWord2, kClassIdWord3, kClassIdWord4);
static_assert(kClassIdWord3 == static_cast<Steinberg::uint32>(kCranzelVendorId) &&
                  kClassIdWord4 == static_cast<Steinberg::uint32>(kCranzelEffectId),
              "the class ID ends with the vendor's and the plug-in's codes");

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
