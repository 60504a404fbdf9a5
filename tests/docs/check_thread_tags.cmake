# cmake -DROOT=<repository root> -P check_thread_tags.cmake
#
# Fails when an entry point's thread tag in the C++ sources (a comment that starts
# with `// [`, or with a slot number and then the tag) leads with a word outside the
# closed set docs/architecture.md lists under "Threads": ui, audio, set-up,
# construction, any thread, or two of them joined by "or". A condition may follow
# after a comma.
cmake_policy(SET CMP0057 NEW)
set(allowed "ui" "audio" "set-up" "construction" "any thread")
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/src/*.inc"
     "${ROOT}/tools/*.h" "${ROOT}/tools/*.cpp"
     "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp"
     "${ROOT}/fuzz/*.h" "${ROOT}/fuzz/*.cpp"
     "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp")
set(checked 0)
set(unknown "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "// ([0-9]+ )?\\[[a-z]")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "// ([0-9]+ )?\\[([a-z][a-z' -]*)[],]" tag "${line}")
    if(NOT tag)
      continue()
    endif()
    string(REPLACE " or " ";" words "${CMAKE_MATCH_2}")
    math(EXPR checked "${checked} + 1")
    foreach(word IN LISTS words)
      if(NOT word IN_LIST allowed)
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        list(APPEND unknown "${shown}: [${CMAKE_MATCH_2}]")
      endif()
    endforeach()
  endforeach()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
cranzel_check_report(${checked} "no thread tags found under ${ROOT}" unknown "thread tags outside the closed set"
                     "${checked} thread tags, all from the closed set")
