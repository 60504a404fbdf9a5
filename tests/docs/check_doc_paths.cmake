# cmake -DDOC=<markdown file> -DROOT=<repository root> -P check_doc_paths.cmake
#
# Fails when a backticked span of DOC that starts with a relative path (two or more
# segments joined by "/", e.g. `src/effect/cranzel_dsp.cpp` or `scripts/test.sh [release]`)
# names nothing under ROOT, or when DOC names no path at all (the check would prove
# nothing).
file(READ "${DOC}" text)
string(REGEX MATCHALL "`[^`]+`" spans "${text}")
set(checked 0)
set(missing "")
foreach(span IN LISTS spans)
  string(REGEX REPLACE "^`([^ `]+).*`$" "\\1" first "${span}")
  if(NOT first MATCHES "^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)+/?$")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  if(NOT EXISTS "${ROOT}/${first}")
    list(APPEND missing "${first}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
cranzel_check_report(${checked} "${DOC} names no paths" missing "${DOC} names paths that do not exist"
                     "${checked} paths in ${DOC} exist")
