# The editor's sources, found in one place for every build that links them: the editor and its
# tests here, the benchmarks in bench/.
#
# morvant_sources(ROOT EDITOR TERMINAL) sets EDITOR to the sources of the editor and the console
# it draws on (every source under ROOT/src but the program entry and src/terminal/), and
# TERMINAL to those of the real terminal behind the console (src/terminal/). The tests link
# both; only the program entry joins them to a real terminal.
function(morvant_sources root editor terminal)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/*.cpp)
  file(GLOB_RECURSE backend CONFIGURE_DEPENDS ${root}/src/terminal/*.cpp)
  list(FILTER sources EXCLUDE REGEX "^${root}/src/(main\\.cpp|terminal/)")
  set(${editor} ${sources} PARENT_SCOPE)
  set(${terminal} ${backend} PARENT_SCOPE)
endfunction()
