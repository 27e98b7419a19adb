# Helpers shared by every folder's CMakeLists.

# incubator_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [DESKTOP])
# A QTest executable run headless by CTest.
function(incubator_add_test name)
  cmake_parse_arguments(T "DESKTOP" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # DESKTOP: on an X display of its own with a window manager, so that
  # activation and focus events come as on a desktop.
  set(platform offscreen)
  if(T_DESKTOP)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-on-desktop $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};QTWEBENGINE_DISABLE_SANDBOX=1;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
endfunction()

# incubator_add_fuzzer(NAME SOURCES a.cpp LIBS ... [RUNS n] [SEEDS dir ...])
# The source defines LLVMFuzzerTestOneInput. Its committed inputs live in
# tests/fuzz/corpus/NAME (seeds) and tests/fuzz/regressions/NAME (every input
# that ever failed); SEEDS adds folders shared with another target.
# With INCUBATOR_FUZZ it is a libFuzzer binary: CTest replays the committed
# inputs under the sanitizers, and scripts/test fuzzes RUNS inputs (default
# 20000) from them with a fixed seed. Otherwise a standalone driver replays the
# committed inputs and then feeds seeded random ones, so every fuzz target is
# built and exercised in every build.
function(incubator_add_fuzzer name)
  cmake_parse_arguments(F "" "RUNS" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  set(inputs "")
  foreach(dir ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name} ${F_SEEDS} ${PROJECT_SOURCE_DIR}/tests/fuzz/regressions/${name})
    if(IS_DIRECTORY ${dir})
      list(APPEND inputs ${dir})
    endif()
  endforeach()
  if(INCUBATOR_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # One line for scripts/test: binary, number of runs, input folders.
    string(REPLACE ";" " " input_words "${inputs}")
    set_property(GLOBAL APPEND PROPERTY INCUBATOR_FUZZERS "$<TARGET_FILE:${name}> ${F_RUNS} ${input_words}")
    if(inputs)
      add_test(NAME ${name} COMMAND ${name} -runs=0 ${inputs})
    endif()
  else()
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/standalone_main.cpp)
    add_test(NAME ${name} COMMAND ${name} --runs 3000 ${inputs})
  endif()
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_HASH_SEED=0" TIMEOUT 300 LABELS fuzz)
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
endfunction()

# incubator_add_bench(NAME SOURCES ... LIBS ...): built, never run by CTest.
function(incubator_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# incubator_add_screenshots(NAME SOURCES ... LIBS ...): a program that shows
# windows and saves pictures of them for a person to look at; built, never
# run by CTest. tests/support/screenshots.h has what they share.
function(incubator_add_screenshots name)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${S_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${S_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
endfunction()
