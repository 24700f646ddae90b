# Project-wide compile options: warnings, sanitizers, build metadata.
add_compile_options(-Wall -Wextra)
if(KESTREVANE_WERROR)
  add_compile_options(-Werror)
endif()
if(KESTREVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTREVANE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KESTREVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # This build only runs tests, each test case in a process of its own: a position-dependent
  # executable starts without the million relocations an instrumented position-independent one
  # applies at every start (a third of a test's start-up). Release builds stay position-independent.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# Values a packaged build would take from its information list.
set(KESTREVANE_TEAM_IDENTIFIER "" CACHE STRING "Team identifier the helper requires of its client")
set(KESTREVANE_APP_PATH "" CACHE STRING "Installed path of the application executable (empty: the build's own)")

# Each target compiles its sources in batches, one translation unit per batch: the build does the
# headers' work once per batch instead of once per file. A file-local name must therefore be unique
# within its target. KESTREVANE_UNITY=OFF compiles file by file, which also finds a missing include
# that a batch would hide.
option(KESTREVANE_UNITY "Compile each target's sources in batches of 16 (unity build)" ON)
set(CMAKE_UNITY_BUILD ${KESTREVANE_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
if(KESTREVANE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC warns of a type from an anonymous namespace used by a type of another included file, which
  # is every test fixture once a batch includes its file; each batch is still a single source.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# What the dynamic loader does before main. The project's own symbols stay inside the program that
# defines them: none is exported for a library to look up, and code may call them directly rather
# than through the symbol table. A program records only the shared libraries it calls into
# (a library that only a later read needs is opened by that read; see ai/codex/Sha256.cpp).
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-semantic-interposition KESTREVANE_NO_SEMANTIC_INTERPOSITION)
if(KESTREVANE_NO_SEMANTIC_INTERPOSITION)
  add_compile_options(-fno-semantic-interposition)
endif()
add_link_options(LINKER:-O1 LINKER:--as-needed)
