# Helpers shared by every deliverable's CMakeLists.

# kv_version_definitions(target): the module version record compiled into a
# deliverable (read back through kvModuleVersion, see include/gxmemman/version.h).
function(kv_version_definitions target)
  target_compile_definitions(${target} PRIVATE
    KV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KV_VERSION_BUILD=${PROJECT_VERSION_PATCH}
    KV_VERSION_REVISION=${PROJECT_VERSION_TWEAK})
endfunction()

# kv_add_tests(<deliverable> <source files...> [LIBS <libs...>])
# One GoogleTest executable per deliverable (or per test group of a
# deliverable); each test case becomes a CTest test labelled with the
# deliverable, or with the label given after LABEL. The shared test main
# runs every test process with HOME, XDG_* and TMPDIR inside a fresh
# temporary folder.
function(kv_add_tests name)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(KT "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT KT_LABEL)
    set(KT_LABEL ${name})
  endif()
  set(exe ${name}_tests)
  add_executable(${exe} ${KT_SOURCES})
  target_link_libraries(${exe} PRIVATE ${KT_LIBS} kvtestmain GTest::gtest GTest::gmock)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE
    KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KV_BIN_DIR="${KV_BIN_DIR}")
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${KT_LABEL} TIMEOUT 300)
endfunction()

# kv_glob_library(<name> <SHARED|STATIC|MODULE> [HIDDEN] [LIBS <libs...>])
# A library made of every .cpp file in the calling folder; its tests are
# every .cpp file in tests/ below it. An empty folder gives an interface
# library, so dependants link before the code lands. HIDDEN: a shared
# library that exports only what its export macro marks (the macro gives
# the interface default visibility; internals its tests call are marked
# deliberately where they are declared).
function(kv_glob_library name type)
  cmake_parse_arguments(KG "HIDDEN" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} ${type} ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC ${KG_LIBS} PRIVATE ${KG_PRIVATE_LIBS})
    kv_version_definitions(${name})
    if(KG_HIDDEN)
      set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${KG_LIBS})
  endif()
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tsrcs)
    kv_add_tests(${name} SOURCES ${tsrcs} LIBS ${name} ${KG_LIBS} ${KG_PRIVATE_LIBS})
  endif()
endfunction()

# kv_add_resources(<target> <dir> [NAME <module>] [MADE <files>])
# Compiles the resource texts of a deliverable (every .gxr file in <dir>,
# <dir>/res and <dir>/*/res, and the made ones of MADE, which the build
# draws) with tools/gxres into one table
# `const GXRESTABLE gxres_<module>` (module defaults to the target's name)
# and adds it to the target. The deliverable registers the table at start
# with gxRegisterResources.
function(kv_add_resources target dir)
  cmake_parse_arguments(KR "" "NAME" "MADE" ${ARGN})
  if(NOT KR_NAME)
    set(KR_NAME ${target})
  endif()
  file(GLOB gxr_files CONFIGURE_DEPENDS ${dir}/*.gxr ${dir}/res/*.gxr ${dir}/*/res/*.gxr)
  list(SORT gxr_files)
  list(APPEND gxr_files ${KR_MADE})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/gxres_${KR_NAME}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:gxres> ${KR_NAME} ${out} ${gxr_files}
    DEPENDS gxres ${gxr_files}
    COMMENT "Compiling resources of ${KR_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
