# What the packages take from a build tree (scripts/package.sh and packaging/): the
# version of project(VERSION), the names shown to users, the copyright notice (the
# first line of LICENSE) and the binary tools of this tree's toolchain, written to
# <build>/package.env for the packaging scripts to read.

set(CRANZEL_PRODUCT_NAME "Cranzel")
set(CRANZEL_VENDOR "orlinvex")
# Who answers for the Debian package (its Maintainer field). A placeholder until the
# vendor names a real address.
set(CRANZEL_PACKAGE_CONTACT "orlinvex <packages@orlinvex.example>")
file(STRINGS "${CMAKE_SOURCE_DIR}/LICENSE" CRANZEL_COPYRIGHT LIMIT_COUNT 1)
if(WIN32)
  set(CRANZEL_PACKAGE_PLATFORM windows)
else()
  set(CRANZEL_PACKAGE_PLATFORM linux)
endif()
configure_file("${CMAKE_SOURCE_DIR}/packaging/package.env.in" "${CMAKE_BINARY_DIR}/package.env" @ONLY)
