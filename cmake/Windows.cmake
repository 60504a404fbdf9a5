# What a Windows build needs beyond the toolchain file (cmake/MingwToolchain.cmake):
# Wine to run the built programs, the WebView2 SDK, and the header-only and test
# libraries that Debian ships only for the build machine.

# Wine as the emulator: every executable target runs through it (CTest, custom
# commands that run a built tool). The prefix lives in the build tree.
find_program(CRANZEL_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(CRANZEL_WINE NAMES wine64 wine)
find_program(CRANZEL_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(CRANZEL_WINESERVER NAMES wineserver)
if(CMAKE_CROSSCOMPILING)
  if(NOT CRANZEL_WINE OR NOT CRANZEL_WINESERVER)
    message(FATAL_ERROR "Wine (wine64) not found: run scripts/bootstrap.sh")
  endif()
  set(CRANZEL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run"
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
endif()

# The WebView2 SDK: the NuGet package Microsoft.Web.WebView2 at the pinned version,
# restored by scripts/bootstrap.sh into build/nuget.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/WebView2Version.txt" CRANZEL_WEBVIEW2_VERSION LIMIT_COUNT 1)
set(WEBVIEW2_SDK_ROOT "${CMAKE_SOURCE_DIR}/build/nuget/microsoft.web.webview2/${CRANZEL_WEBVIEW2_VERSION}"
    CACHE PATH "Root of the Microsoft.Web.WebView2 NuGet package (holding build/native)")
set(WEBVIEW2_INCLUDE_DIR "${WEBVIEW2_SDK_ROOT}/build/native/include")
set(WEBVIEW2_LOADER_DIR "${WEBVIEW2_SDK_ROOT}/build/native/x64")
if(NOT EXISTS "${WEBVIEW2_INCLUDE_DIR}/WebView2.h")
  message(FATAL_ERROR "WebView2 SDK not found at WEBVIEW2_SDK_ROOT=${WEBVIEW2_SDK_ROOT}: run scripts/bootstrap.sh")
endif()
# The SDK's headers for the target; the loader files (WebView2Loader.dll,
# WebView2LoaderStatic.lib, WebView2Loader.dll.lib) are in WEBVIEW2_LOADER_DIR.
add_library(webview2_sdk INTERFACE)
target_include_directories(webview2_sdk SYSTEM INTERFACE "${WEBVIEW2_INCLUDE_DIR}")
# mingw-w64 cannot link the MSVC-built static loader reliably, so the module loads the
# package's WebView2Loader.dll from its own folder by full path
# (src/webview/win_web_view_loader.cpp): every bundle ships it beside the module.
set_property(GLOBAL APPEND PROPERTY CRANZEL_BUNDLE_ARCH_FILES "${WEBVIEW2_LOADER_DIR}/WebView2Loader.dll")

# nlohmann JSON is header-only, but Debian installs it among the build machine's own
# headers, which must not leak into the target's include path: only its folder is
# exposed, through a folder of the build tree.
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_path(CRANZEL_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT CRANZEL_NLOHMANN_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: run scripts/bootstrap.sh")
  endif()
  set(_json_include "${CMAKE_BINARY_DIR}/host-headers")
  file(MAKE_DIRECTORY "${_json_include}")
  file(CREATE_LINK "${CRANZEL_NLOHMANN_INCLUDE}/nlohmann" "${_json_include}/nlohmann" SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_json_include}")
endif()

# No link time in the PE header: the same sources link to the same bytes.
add_link_options(-Wl,--no-insert-timestamp)

# Windows libraries the platform seam uses.
set(CRANZEL_WINDOWS_LIBS user32 gdi32 shell32 ole32 uuid wininet)
