# The CLAP headers: header-only, fetched by scripts/bootstrap.sh from the Debian
# source package that bundles them (cmake/ClapSdkSource.txt) into build/clap-sdk.
#
# CLAP_SDK_ROOT defaults to that folder; point it at another copy of the headers (the
# folder holding include/clap/clap.h) to build against that instead.

set(CLAP_SDK_ROOT "${CMAKE_SOURCE_DIR}/build/clap-sdk"
    CACHE PATH "Root of the CLAP headers (the folder holding include/clap/clap.h)")

if(NOT EXISTS "${CLAP_SDK_ROOT}/include/clap/clap.h")
  message(FATAL_ERROR "CLAP headers not found at CLAP_SDK_ROOT=${CLAP_SDK_ROOT}. "
                      "Run scripts/bootstrap.sh, or set CLAP_SDK_ROOT to a copy of the headers.")
endif()

add_library(clap_sdk INTERFACE)
target_include_directories(clap_sdk SYSTEM INTERFACE "${CLAP_SDK_ROOT}/include")
