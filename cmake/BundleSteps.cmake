# Steps every bundle of the project takes alike (cmake/Bundle.cmake for VST 3,
# cmake/Lv2Bundle.cmake for LV2, cmake/ClapBundle.cmake for CLAP); each bundle
# decides where their results go.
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

# cranzel_module_exports(<module target> <export list>)
# Links a plug-in module so that only its format's entry points are exported. On Linux
# <export list> is a version script: the static libraries it links are built with
# default visibility and stay out of the dynamic symbol table, -Bsymbolic binds the
# module's calls to its own code whatever else the host has loaded, and
# --no-undefined makes a missing definition a link error instead of a load failure in
# the host. On Windows it is a definition file; -static (the toolchain's) keeps the
# compiler's runtime inside the DLL, so the module depends on Windows' own DLLs only.
function(cranzel_module_exports target export_list)
  if(WIN32)
    target_sources(${target} PRIVATE "${export_list}")
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  else()
    target_link_options(${target} PRIVATE "-Wl,--version-script=${export_list}" -Wl,--no-undefined -Wl,-Bsymbolic)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${export_list}")
endfunction()

# cranzel_module_version_resource(<module target> <file name> <description>)
# Windows: the module's version resource (cmake/VersionResource.rc.in), compiled by
# windres on its own (the project's compile options are the C++ compiler's, not
# windres'). Nothing elsewhere.
function(cranzel_module_version_resource target file_name description)
  if(NOT WIN32)
    return()
  endif()
  set(CRANZEL_RESOURCE_FILE_NAME "${file_name}")
  set(CRANZEL_RESOURCE_DESCRIPTION "${description}")
  set(version_rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  set(version_res "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.res.obj")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionResource.rc.in" "${version_rc}" @ONLY)
  add_custom_command(
    OUTPUT "${version_res}"
    COMMAND "${CMAKE_RC_COMPILER}" --input-format=rc --output-format=coff -i "${version_rc}" -o "${version_res}"
    DEPENDS "${version_rc}"
    COMMENT "Compiling the version resource of ${file_name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${version_res}")
endfunction()
