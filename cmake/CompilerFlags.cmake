# Flags every target of the project shares.
#
# The DSP's results are part of its behaviour bit for bit, so floating point is
# kept strict everywhere: no contraction into fused multiply-add, whatever
# -march a packager adds, and never -ffast-math.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-ffp-contract=off -fno-fast-math)

# Packages are built reproducibly: no path of the checkout or the build tree reaches
# a binary (file names in assertions, debug information), so the same commit built in
# two folders gives the same bytes. The build tree is mapped after the source tree,
# which usually holds it: the later mapping wins.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")

# Warnings apply to the project's own code; the SDK is compiled apart (Vst3Sdk.cmake).
set(CRANZEL_WARNINGS -Wall -Wextra)
if(CRANZEL_WERROR)
  list(APPEND CRANZEL_WARNINGS -Werror)
endif()

# CRANZEL_SANITIZE: empty, "address,undefined,float-divide-by-zero" (scripts/build.sh asan) or "thread".
# A target that runs foreign toolkits whose reports would only be noise (the web view
# helper) opts out with the target property CRANZEL_NO_SANITIZE.
set(CRANZEL_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined[,float-divide-by-zero] | thread)")
if(CRANZEL_SANITIZE)
  set(_cranzel_sanitized "$<NOT:$<BOOL:$<TARGET_PROPERTY:CRANZEL_NO_SANITIZE>>>")
  add_compile_options("$<${_cranzel_sanitized}:-fsanitize=${CRANZEL_SANITIZE};-fno-omit-frame-pointer;-fno-sanitize-recover=all>")
  add_link_options("$<${_cranzel_sanitized}:-fsanitize=${CRANZEL_SANITIZE}>")
endif()

function(cranzel_target_warnings target)
  target_compile_options(${target} PRIVATE ${CRANZEL_WARNINGS})
endfunction()
