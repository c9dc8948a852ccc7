# Shared build settings and helpers for the project's targets.

add_library(star_options INTERFACE)
target_compile_options(star_options INTERFACE -Wall -Wextra)
if(STAR_WERROR)
  target_compile_options(star_options INTERFACE -Werror)
endif()
if(STAR_SANITIZE)
  target_compile_options(star_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(star_options INTERFACE -fsanitize=address,undefined)
endif()
if(STAR_FUZZ)
  # clang 14 cannot emit the function sanitizer's prologue data for coroutines that carry
  # coverage ("Cannot represent a difference across sections"); that one check is left out.
  target_compile_options(star_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
    -fno-omit-frame-pointer)
  target_link_options(star_options INTERFACE -fsanitize=address,undefined)
endif()

# star_add_layer(<target> <folder> [DEPS ...] [EXCLUDE regex...]): a library of every .cpp under
# <folder>. Consumers link it whole, so types that register themselves by name from static
# registrars are never dropped by the linker.
function(star_add_layer target folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${target}_objects STATIC ${sources})
  target_include_directories(${target}_objects PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target}_objects PUBLIC star_options ${ARG_DEPS})
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_objects>")
endfunction()

# star_add_test(<target> <folder> [DEPS ...] [EXCLUDE regex...]): one GoogleTest executable of every
# .cpp under tests/<folder>, registered with CTest test by test.
function(star_add_test target folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE star_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "STAR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
