# Sources are collected per folder so that adding a file needs no CMake edit.
function(kestrevane_glob out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# How long one unit test may run before CTest ends it: far above the slowest case on a machine
# loaded several times over (each case runs in a process of its own; the slowest, the over-full
# usage caches, takes about 18 s alone under the sanitizers and 91 s beside eight busy loops and
# eight other tests), low enough that a case which grows out of bounds or hangs fails in minutes
# rather than holding the run. Sanitizers slow the same work about twofold.
if(KESTREVANE_SANITIZE)
  set(KESTREVANE_UNIT_TEST_TIMEOUT 240)
else()
  set(KESTREVANE_UNIT_TEST_TIMEOUT 120)
endif()

# One GoogleTest executable per test folder: tests/<name>/*.cpp -> tests_<name>.
function(kestrevane_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h")
  if(NOT srcs)
    return()
  endif()
  set(target tests_${name})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock KestrevaneTestSupport)
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    # One variable only: the discovery script splits a list of them into words, and the words after
    # the first were taken for property names (the time limit after them was lost). The fixtures'
    # folder is compiled in (KESTREVANE_FIXTURE_DIR).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${KESTREVANE_UNIT_TEST_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()
