# Every include names its folder from the repository's root
# ("link/protocol/registers.h"), and yet neither the root nor any source
# folder is on an include path: each library shows its own headers, and only
# those, in a folder of the build tree that mirrors the source tree
# (<build>/include/<target>/link/protocol/registers.h), and that folder is on
# the include path of the library and of what links it. A target therefore
# finds the headers of the libraries it links and no others: an include that
# reaches past them fails to compile instead of hiding a dependency.
#
# The entries are links to the sources where the build host makes them (a
# file the compiler names there opens the source itself); on Windows,
# where a link may need rights a build lacks, each is a one-line header that
# includes the source by its full path.
#
#   k9t_headers(<target> [PUBLIC|INTERFACE|PRIVATE])
#
# The headers are the target's sources that end in .h; call it once the
# target has all of them. PUBLIC by default (INTERFACE for an interface
# library), PRIVATE for a program.
function(k9t_headers target)
  set(scope ${ARGV1})
  get_target_property(type ${target} TYPE)
  if(NOT scope)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(scope INTERFACE)
    elseif(type STREQUAL "EXECUTABLE")
      set(scope PRIVATE)
    else()
      set(scope PUBLIC)
    endif()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(view ${CMAKE_BINARY_DIR}/include/${target})
  set(entries)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE file)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(relative MATCHES "^\\.\\.")
      message(FATAL_ERROR "${target}: header ${file} is outside the source tree")
    endif()
    set(entry ${view}/${relative})
    list(APPEND entries ${entry})
    if(CMAKE_HOST_WIN32)
      file(CONFIGURE OUTPUT ${entry} CONTENT "#include \"${file}\"\n" @ONLY)
    else()
      set(current "")
      if(IS_SYMLINK ${entry})
        file(READ_SYMLINK ${entry} current)
      endif()
      if(NOT current STREQUAL file)
        cmake_path(GET entry PARENT_PATH folder)
        file(MAKE_DIRECTORY ${folder})
        file(REMOVE ${entry})
        file(CREATE_LINK ${file} ${entry} SYMBOLIC)
      endif()
    endif()
  endforeach()
  # A header that moved away or was removed leaves nothing behind that an
  # include could still find.
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${view}/*)
  foreach(entry IN LISTS present)
    if(NOT entry IN_LIST entries)
      file(REMOVE ${entry})
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${view})
endfunction()
