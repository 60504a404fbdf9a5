# cmake -DGENERATED=<file> -DSOURCE=<file> -P compare_generated.cmake
#
# Fails while the page module in the source tree differs from the one the build wrote
# from the plug-in's constants, and says which file to copy where.
if(NOT EXISTS "${GENERATED}")
  message(FATAL_ERROR "${GENERATED} was not written; build cranzel-page-fixture-files")
endif()
file(READ "${GENERATED}" generated)
file(READ "${SOURCE}" source)
if(NOT generated STREQUAL source)
  message(FATAL_ERROR "${SOURCE} differs from what the plug-in's constants give; "
                      "copy ${GENERATED} over it")
endif()
