# The editor's sources, found in one place for every build that links them: the editor and its
# tests here, the benchmarks in bench/.
#
# morvant_sources(ROOT CORE TERMINAL) sets CORE to every source under ROOT/src but the program
# entry and the terminal backend (what the tests link), and TERMINAL to the terminal backend's.
function(morvant_sources root core terminal)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/*.cpp)
  set(backend ${sources})
  list(FILTER backend INCLUDE REGEX "/src/console/terminal_[^/]*\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/src/main\\.cpp$|/src/console/terminal_[^/]*\\.cpp$")
  set(${core} ${sources} PARENT_SCOPE)
  set(${terminal} ${backend} PARENT_SCOPE)
endfunction()
