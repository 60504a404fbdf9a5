# LV2 bundles: a module target plus the folder LV2 hosts load (Linux only).
#
#   <Name>.lv2/
#     manifest.ttl        the plug-in and its UI, and where each is described
#     cranzel.ttl         ports, ranges, defaults, units and the UI, generated from the
#                         plug-in's own tables by cranzel-lv2-description
#     <Name>.so           the module: the plug-in and UI descriptors, nothing else exported
#     cranzel-webview     the web view helper, when that program is part of the build
#     web/                the editor page, when the project has one
#   lv2-window-ui/cranzel.ttl
#                         the description listing only the UI in a window of its own,
#                         which install.sh --window-ui puts in the bundle's place (the
#                         Linux archive has it at the same place beside the bundle)
#
# cranzel_add_lv2_bundle(<Name> [OUTPUT_DIRECTORY <dir>] [WEB_DIR <dir>])
#
# Target <Name>_lv2 builds the whole bundle; <Name>_lv2_module is the module itself.

include(BundleSteps)

function(cranzel_add_lv2_bundle name)
  cranzel_bundle_arguments(cranzel_add_lv2_bundle "" ${ARGN})

  set(entry_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/lv2/entry")
  cmake_path(NORMAL_PATH entry_dir)
  set(bundle "${ARG_OUTPUT_DIRECTORY}/${name}.lv2")

  # The module, linked as the VST 3 module is: only the descriptors exported.
  file(GLOB entry_sources CONFIGURE_DEPENDS "${entry_dir}/*.cpp")
  add_library(${name}_lv2_module MODULE ${entry_sources})
  cranzel_target_warnings(${name}_lv2_module)
  target_link_libraries(${name}_lv2_module PRIVATE cranzel_lv2)
  cranzel_module_exports(${name}_lv2_module "${entry_dir}/exports.map")
  set_target_properties(${name}_lv2_module PROPERTIES
    OUTPUT_NAME "${name}"
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${bundle}$<0:>")

  # The Turtle, written again whenever the generator (and so the plug-in's tables) changes;
  # beside the bundle, its description with the window UI alone, for the Linux archive.
  set(window_only "${ARG_OUTPUT_DIRECTORY}/lv2-window-ui/cranzel.ttl")
  set(turtle "${bundle}/manifest.ttl" "${bundle}/cranzel.ttl" "${window_only}")
  add_custom_command(
    OUTPUT ${turtle}
    COMMAND cranzel-lv2-description "${bundle}" "${window_only}"
    DEPENDS cranzel-lv2-description
    COMMENT "Describing ${name}.lv2 in Turtle"
    VERBATIM)
  set(bundle_outputs ${turtle})

  cranzel_bundle_web_step(${name}_lv2 "${ARG_WEB_DIR}" "${bundle}/web" "${name}.lv2" bundle_outputs)

  add_custom_target(${name}_lv2 ALL DEPENDS ${bundle_outputs})
  add_dependencies(${name}_lv2 ${name}_lv2_module)
  set_target_properties(${name}_lv2 PROPERTIES CRANZEL_BUNDLE_DIR "${bundle}")

  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _cranzel_lv2_bundle_add_webview_helper [[${name}]])")
endfunction()

function(_cranzel_lv2_bundle_add_webview_helper name)
  get_target_property(bundle ${name}_lv2 CRANZEL_BUNDLE_DIR)
  cranzel_bundle_helper_step(${name}_lv2 "${bundle}" "${name}.lv2")
endfunction()
