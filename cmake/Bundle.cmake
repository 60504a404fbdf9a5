# VST 3 bundles: a module target plus the folder layout hosts load.
#
#   <Name>.vst3/
#     Contents/
#       x86_64-linux/                    on Linux
#         <Name>.so           the module; exports only the five VST 3 entry points
#         cranzel-webview     the web view helper, when that program is part of the build
#       x86_64-win/                      on Windows
#         <Name>.vst3         the module (a DLL); exports GetPluginFactory, InitDll, ExitDll
#       Resources/
#         moduleinfo.json     what the module's factory reports, read back from the built module
#         web/                the editor page, when the project has one
#
# cranzel_add_vst3_bundle(<Name>
#     [SOURCES <file>...]        compiled into the module besides the entry points
#                                (for example the definition of CreateCranzelInstance)
#     [LIBS <target>...]         linked besides cranzel_core
#     [OUTPUT_DIRECTORY <dir>]   where <Name>.vst3 is assembled (default: the top of the build tree)
#     [WEB_DIR <dir>])           copied to Resources/web when it exists (default: <source>/web)
#
# Target <Name> builds the whole bundle; <Name>_module is the module library itself.
# Files listed in the global property CRANZEL_BUNDLE_ARCH_FILES (set before the
# project is fully configured) are copied beside the module of every bundle.

include(BundleSteps)

function(cranzel_add_vst3_bundle name)
  cranzel_bundle_arguments(cranzel_add_vst3_bundle "SOURCES;LIBS" ${ARGN})

  set(entry_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/vst3/entry")
  cmake_path(NORMAL_PATH entry_dir)
  set(bundle "${ARG_OUTPUT_DIRECTORY}/${name}.vst3")
  if(WIN32)
    set(arch_dir "${bundle}/Contents/x86_64-win")
  else()
    set(arch_dir "${bundle}/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux")
  endif()
  set(resources_dir "${bundle}/Contents/Resources")

  # The module, exporting only the VST 3 entry points (cranzel_module_exports: a
  # missing definition, such as the create hook, is a link error). Entry points of
  # the other platform (<other>_*.cpp) stay out.
  file(GLOB entry_sources CONFIGURE_DEPENDS "${entry_dir}/*.cpp")
  list(FILTER entry_sources EXCLUDE REGEX "/${CRANZEL_OTHER_PLATFORM_PREFIX}_[^/]*$")
  add_library(${name}_module MODULE ${entry_sources} ${ARG_SOURCES})
  cranzel_target_warnings(${name}_module)
  target_link_libraries(${name}_module PRIVATE cranzel_core ${ARG_LIBS})
  if(WIN32)
    cranzel_module_exports(${name}_module "${entry_dir}/exports.def")
    set(module_suffix ".vst3")
  else()
    cranzel_module_exports(${name}_module "${entry_dir}/exports.map")
    set(module_suffix ".so")
  endif()
  cranzel_module_version_resource(${name}_module "${name}.vst3" "${name} audio effect (VST 3 plug-in)")
  # The generator expression keeps multi-configuration generators from adding a
  # configuration folder inside the bundle.
  set_target_properties(${name}_module PROPERTIES
    OUTPUT_NAME "${name}"
    PREFIX ""
    SUFFIX "${module_suffix}"
    LIBRARY_OUTPUT_DIRECTORY "${arch_dir}$<0:>"
    RUNTIME_OUTPUT_DIRECTORY "${arch_dir}$<0:>")

  # moduleinfo.json, read back from the built module as a host reads it (for a
  # Windows module: by the Windows build of the tool, under the emulator).
  set(moduleinfo "${resources_dir}/moduleinfo.json")
  add_custom_command(
    OUTPUT "${moduleinfo}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${resources_dir}"
    COMMAND cranzel-moduleinfo "$<TARGET_FILE:${name}_module>" "${name}" "${moduleinfo}"
    DEPENDS ${name}_module cranzel-moduleinfo
    COMMENT "Describing ${name}.vst3 in moduleinfo.json"
    VERBATIM)
  set(bundle_outputs "${moduleinfo}")

  cranzel_bundle_web_step(${name} "${ARG_WEB_DIR}" "${resources_dir}/web" "${name}.vst3" bundle_outputs)

  add_custom_target(${name} ALL DEPENDS ${bundle_outputs})
  set_target_properties(${name} PROPERTIES
    CRANZEL_BUNDLE_DIR "${bundle}"
    CRANZEL_BUNDLE_ARCH_DIR "${arch_dir}")

  # The web view helper is built elsewhere in the tree, possibly after this call:
  # look for it once the whole project is configured.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _cranzel_bundle_add_webview_helper [[${name}]])")
endfunction()

function(_cranzel_bundle_add_webview_helper name)
  get_target_property(arch_dir ${name} CRANZEL_BUNDLE_ARCH_DIR)
  get_property(arch_files GLOBAL PROPERTY CRANZEL_BUNDLE_ARCH_FILES)
  if(arch_files)
    add_custom_target(${name}_arch_files
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${arch_dir}"
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${arch_files} "${arch_dir}/"
      DEPENDS ${arch_files}
      COMMENT "Placing ${arch_files} beside the module of ${name}.vst3"
      VERBATIM)
    add_dependencies(${name} ${name}_arch_files)
  endif()
  cranzel_bundle_helper_step(${name} "${arch_dir}" "${name}.vst3")
endfunction()

# The plug-in's own bundle.
cranzel_add_vst3_bundle(Cranzel)
