# The CLAP module: one shared library named <Name>.clap, in a folder of its own with
# what it needs beside it (CLAP hosts look for .clap files in subfolders too):
#
#   <Name>/
#     <Name>.clap           the module; exports only clap_entry
#     cranzel-webview       the web view helper (Linux), when that program is part of the build
#     WebView2Loader.dll    and any other file of CRANZEL_BUNDLE_ARCH_FILES (Windows)
#     web/                  the editor page, when the project has one
#
# cranzel_add_clap_bundle(<Name> [OUTPUT_DIRECTORY <dir>] [WEB_DIR <dir>])
#
# Target <Name>_clap builds the whole folder; <Name>_clap_module is the module itself.

include(BundleSteps)

function(cranzel_add_clap_bundle name)
  cranzel_bundle_arguments(cranzel_add_clap_bundle "" ${ARGN})

  set(entry_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/clap/entry")
  cmake_path(NORMAL_PATH entry_dir)
  set(bundle "${ARG_OUTPUT_DIRECTORY}/${name}")

  file(GLOB entry_sources CONFIGURE_DEPENDS "${entry_dir}/*.cpp")
  add_library(${name}_clap_module MODULE ${entry_sources})
  cranzel_target_warnings(${name}_clap_module)
  target_link_libraries(${name}_clap_module PRIVATE cranzel_clap)
  if(WIN32)
    cranzel_module_exports(${name}_clap_module "${entry_dir}/exports.def")
  else()
    cranzel_module_exports(${name}_clap_module "${entry_dir}/exports.map")
  endif()
  cranzel_module_version_resource(${name}_clap_module "${name}.clap" "${name} audio effect (CLAP plug-in)")
  set_target_properties(${name}_clap_module PROPERTIES
    OUTPUT_NAME "${name}"
    PREFIX ""
    SUFFIX ".clap"
    LIBRARY_OUTPUT_DIRECTORY "${bundle}$<0:>"
    RUNTIME_OUTPUT_DIRECTORY "${bundle}$<0:>")

  set(bundle_outputs)
  cranzel_bundle_web_step(${name}_clap "${ARG_WEB_DIR}" "${bundle}/web" "${name}/" bundle_outputs)
  add_custom_target(${name}_clap ALL DEPENDS ${bundle_outputs})
  add_dependencies(${name}_clap ${name}_clap_module)
  set_target_properties(${name}_clap PROPERTIES
    CRANZEL_BUNDLE_DIR "${bundle}"
    CRANZEL_MODULE_FILE "${bundle}/${name}.clap")

  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _cranzel_clap_bundle_add_beside [[${name}]])")
endfunction()

function(_cranzel_clap_bundle_add_beside name)
  get_target_property(bundle ${name}_clap CRANZEL_BUNDLE_DIR)
  get_property(arch_files GLOBAL PROPERTY CRANZEL_BUNDLE_ARCH_FILES)
  if(arch_files)
    add_custom_target(${name}_clap_arch_files
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${bundle}"
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${arch_files} "${bundle}/"
      DEPENDS ${arch_files}
      COMMENT "Placing ${arch_files} beside ${name}.clap"
      VERBATIM)
    add_dependencies(${name}_clap ${name}_clap_arch_files)
  endif()
  cranzel_bundle_helper_step(${name}_clap "${bundle}" "${name}/")
endfunction()
