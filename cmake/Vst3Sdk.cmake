# The VST 3 SDK: interface headers plus the few SDK sources the binding needs,
# compiled into a static library of their own.
#
# VST3_SDK_ROOT defaults to the SDK subset Debian ships with its JUCE sources;
# point it at an official SDK checkout to build against that instead.

set(VST3_SDK_ROOT "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Root of the VST 3 SDK (the folder holding pluginterfaces/, base/ and public.sdk/)")

if(NOT EXISTS "${VST3_SDK_ROOT}/pluginterfaces/base/funknown.h")
  message(FATAL_ERROR "VST 3 SDK not found at VST3_SDK_ROOT=${VST3_SDK_ROOT}. "
                      "Run scripts/bootstrap.sh, or set VST3_SDK_ROOT to an SDK checkout.")
endif()

set(_sdk "${VST3_SDK_ROOT}")
add_library(vst3_sdk STATIC
  ${_sdk}/base/source/baseiids.cpp
  ${_sdk}/base/source/fbuffer.cpp
  ${_sdk}/base/source/fdebug.cpp
  ${_sdk}/base/source/fobject.cpp
  ${_sdk}/base/source/fstreamer.cpp
  ${_sdk}/base/source/fstring.cpp
  ${_sdk}/base/source/updatehandler.cpp
  ${_sdk}/base/thread/source/flock.cpp
  ${_sdk}/pluginterfaces/base/conststringtable.cpp
  ${_sdk}/pluginterfaces/base/coreiids.cpp
  ${_sdk}/pluginterfaces/base/funknown.cpp
  ${_sdk}/pluginterfaces/base/ustring.cpp
  ${_sdk}/public.sdk/source/vst/vsteditcontroller.cpp
  ${_sdk}/public.sdk/source/vst/vstparameters.cpp
  ${_sdk}/public.sdk/source/vst/vstbus.cpp
  ${_sdk}/public.sdk/source/vst/vstcomponentbase.cpp
  ${_sdk}/public.sdk/source/vst/vstcomponent.cpp
  ${_sdk}/public.sdk/source/vst/vstinitiids.cpp
  ${_sdk}/public.sdk/source/common/pluginview.cpp
  # The view interfaces' identifiers, which the SDK sources above leave undefined.
  ${CMAKE_SOURCE_DIR}/src/vst3/sdk/gui_iids.cpp
)
if(NOT WIN32)
  # ... and those of the run-loop interfaces the SDK declares on Linux only.
  target_sources(vst3_sdk PRIVATE ${CMAKE_SOURCE_DIR}/src/vst3/sdk/linux_view_iids.cpp)
endif()
# Third-party code: its own warnings are not ours to fix.
target_compile_options(vst3_sdk PRIVATE -w)
target_include_directories(vst3_sdk SYSTEM PUBLIC "${_sdk}")
target_compile_definitions(vst3_sdk PUBLIC $<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>)
find_package(Threads REQUIRED)
target_link_libraries(vst3_sdk PUBLIC Threads::Threads)
