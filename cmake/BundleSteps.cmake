# Steps every bundle of the project takes alike (cmake/Bundle.cmake for VST 3,
# cmake/Lv2Bundle.cmake for LV2); each bundle decides where their results go.
include_guard(GLOBAL)

# cranzel_bundle_arguments(<function> "<list keywords>" <arguments>...)
# In a bundle function: parses its arguments into ARG_*, OUTPUT_DIRECTORY and WEB_DIR
# for every bundle plus the bundle's own <list keywords>, stops at an unknown one,
# and fills in the defaults: the top of the build tree, and <source>/web.
macro(cranzel_bundle_arguments function list_keywords)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY;WEB_DIR" "${list_keywords}" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${function}: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  endif()
  if(NOT ARG_WEB_DIR)
    set(ARG_WEB_DIR "${CMAKE_SOURCE_DIR}/web")
  endif()
endmacro()

# cranzel_bundle_web_step(<target> <web dir> <destination> <label> <outputs var>)
# Copies the editor page <web dir> to <destination>, again whenever a file in it
# changes, appears or goes, and appends the step's output to <outputs var> for
# <target> to depend on. Nothing happens when the project has no such page.
function(cranzel_bundle_web_step target web_dir destination label outputs_var)
  if(NOT IS_DIRECTORY "${web_dir}")
    return()
  endif()
  file(GLOB_RECURSE web_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${web_dir}/*")
  set(web_stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_web.stamp")
  add_custom_command(
    OUTPUT "${web_stamp}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${destination}"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${web_dir}" "${destination}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${web_stamp}"
    DEPENDS ${web_files} "${web_dir}"
    COMMENT "Copying the editor page into ${label}"
    VERBATIM)
  set(${outputs_var} ${${outputs_var}} "${web_stamp}" PARENT_SCOPE)
endfunction()

# cranzel_bundle_helper_step(<target> <folder> <label>)
# Places the web view helper in <folder> as part of <target>, when that program is
# part of the build. It is built elsewhere in the tree, possibly after the bundle:
# call this once the whole project is configured (cmake_language(DEFER)).
function(cranzel_bundle_helper_step target folder label)
  if(NOT TARGET cranzel-webview)
    return()
  endif()
  add_custom_target(${target}_webview_helper
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:cranzel-webview>" "${folder}/"
    DEPENDS cranzel-webview
    COMMENT "Placing the web view helper in ${label}"
    VERBATIM)
  add_dependencies(${target} ${target}_webview_helper)
endfunction()
