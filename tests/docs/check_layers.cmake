# cmake -DROOT=<repository root> -P check_layers.cmake
#
# Fails when a file of one of the two ground layers docs/architecture.md lists under
# "Layers" includes a folder of src/ above it: src/platform, the seam to the system,
# includes no folder of src/ but its own; src/webview, the web view host, its own and
# src/platform. Every folder of src/ counts, so a new one (a binding, say) is above
# them from its first file. Folders outside src/ (the SDK's pluginterfaces/, the
# system's) belong to no layer.
cmake_policy(SET CMP0057 NEW)
set(below_platform platform)
set(below_webview webview platform)

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${ROOT}/src" "${ROOT}/src/*")
set(layers "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${ROOT}/src/${entry}")
    list(APPEND layers "${entry}")
  endif()
endforeach()

set(checked 0)
set(upward "")
foreach(layer platform webview)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
       "${ROOT}/src/${layer}/*.h" "${ROOT}/src/${layer}/*.cpp" "${ROOT}/src/${layer}/*.inc")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_.-]+/")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "include[ \t]*[\"<]([A-Za-z0-9_.-]+)/" found "${line}")
      set(folder "${CMAKE_MATCH_1}")
      if(NOT folder IN_LIST layers)
        continue()
      endif()
      math(EXPR checked "${checked} + 1")
      if(NOT folder IN_LIST below_${layer})
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        string(STRIP "${line}" line)
        list(APPEND upward "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
cranzel_check_report(${checked} "no includes of src/ folders found in src/platform and src/webview under ${ROOT}"
                     upward "includes from src/platform or src/webview of a layer above them"
                     "${checked} includes in src/platform and src/webview, none of a layer above them")
