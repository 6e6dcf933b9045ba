# The layers' check: which folder may include which, by the table of layertable.cmake. Every
# folder of src/ is a layer library of its own (CMakeLists.txt), linking the folders the table
# puts directly beneath it; it may include those and whatever lies beneath them, never a folder
# above or beside it. All of src/ is one include root (#include "engine/programmer.h"), so the
# compiler would find a header of any folder: this check is what makes a wrong include fail the
# build. It runs before any layer compiles
# (the target korvanta_layers), and as the test include_layers.
#
#   cmake -DSOURCE_DIR=<tree> [-DSTAMP=<file>] [-DLAYERS=<a table of its own>] -P cmake/layers.cmake
#
# It reads every #include of src/, sim/, tests/, fuzz/, bench/ and tools/: a quoted include with a
# folder ("shell/tprojfm.h", "../shell/tprojfm.h") or of a header that lies in sim/ or
# tests/support/, and Qt's own headers (<QWidget>, <QtCore/...>), which only the skin and what
# stands on it use. A violation names the file, the line and what the folder may include. The
# table itself must have no circle (checked below), so the include graph between folders has
# none either. STAMP, when given, is written on success with the folder graph as found.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/layertable.cmake)
if(DEFINED LAYERS)
  set(KORVANTA_LAYERS ${LAYERS})
else()
  set(KORVANTA_LAYERS ${KORVANTA_DEFAULT_LAYERS})
endif()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers.cmake: give -DSOURCE_DIR=<the source tree>")
endif()

# The table: KORVANTA_BELOW_<folder> is the folders directly beneath.
set(folders)
foreach(row IN LISTS KORVANTA_LAYERS)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${row}")
  set(folder "${CMAKE_MATCH_1}")
  string(REPLACE " " ";" below "${CMAKE_MATCH_2}")
  list(REMOVE_ITEM below "")
  set(KORVANTA_BELOW_${folder} ${below})
  list(APPEND folders ${folder})
endforeach()

# No circle: take away, again and again, every folder whose lower folders are all taken.
set(left ${folders})
set(done Qt)
while(left)
  set(took)
  foreach(folder IN LISTS left)
    set(ready TRUE)
    foreach(b IN LISTS KORVANTA_BELOW_${folder})
      if(NOT b IN_LIST done)
        if(NOT b IN_LIST folders)
          message(FATAL_ERROR "layers.cmake: ${folder} stands on ${b}, which the table does not name")
        endif()
        set(ready FALSE)
      endif()
    endforeach()
    if(ready)
      list(APPEND took ${folder})
    endif()
  endforeach()
  if(NOT took)
    string(REPLACE ";" " " circle "${left}")
    message(FATAL_ERROR "layers.cmake: the layers form a circle among: ${circle}")
  endif()
  list(APPEND done ${took})
  list(REMOVE_ITEM left ${took})
endwhile()

# KORVANTA_ALLOWED_<folder>: itself and everything beneath it (in the order found above, the
# lower ones have theirs already).
list(REMOVE_ITEM done Qt)
set(KORVANTA_ALLOWED_Qt Qt)
foreach(folder IN LISTS done)
  set(allowed ${folder})
  foreach(b IN LISTS KORVANTA_BELOW_${folder})
    list(APPEND allowed ${KORVANTA_ALLOWED_${b}})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(KORVANTA_ALLOWED_${folder} ${allowed})
endforeach()

# The folder a path of the tree lies in (as the table names it), or "" for none it names.
function(folder_of path out)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${path}")
  set(found "")
  if(rel MATCHES "^src/([^/]+)/")
    set(found "${CMAKE_MATCH_1}")
  elseif(rel MATCHES "^((tests|tools)/[^/]+)/")
    set(found "${CMAKE_MATCH_1}")
  elseif(rel MATCHES "^(sim|fuzz|bench)/")
    set(found "${CMAKE_MATCH_1}")
  endif()
  if(NOT found IN_LIST folders)
    set(found "")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES FALSE
  "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/sim/*.h" "${SOURCE_DIR}/sim/*.cpp"
  "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/fuzz/*.h" "${SOURCE_DIR}/fuzz/*.cpp"
  "${SOURCE_DIR}/bench/*.h" "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/tools/*.h" "${SOURCE_DIR}/tools/*.cpp")
list(SORT files)

set(violations 0)
set(edges)
foreach(file IN LISTS files)
  folder_of("${file}" from)
  if(from STREQUAL "")
    continue()
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    set(to "")
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      if(name MATCHES "^\\.\\.?/")
        get_filename_component(target "${name}" ABSOLUTE BASE_DIR "${dir}")
        folder_of("${target}" to)
      elseif(name MATCHES "^([^/]+)/" AND IS_DIRECTORY "${SOURCE_DIR}/src/${CMAKE_MATCH_1}")
        set(to "${CMAKE_MATCH_1}")
      elseif(NOT EXISTS "${dir}/${name}")
        # Found through a target's include folder.
        if(EXISTS "${SOURCE_DIR}/sim/${name}")
          set(to sim)
        elseif(EXISTS "${SOURCE_DIR}/tests/support/${name}")
          set(to tests/support)
        endif()
      endif()
    elseif(line MATCHES "include[ \t]*<(Q[A-Za-z]*)[>/]")
      set(to Qt)
    endif()
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    list(APPEND edges "${from} -> ${to}")
    if(NOT to IN_LIST KORVANTA_ALLOWED_${from})
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
      string(STRIP "${line}" line)
      set(may ${KORVANTA_ALLOWED_${from}})
      list(REMOVE_ITEM may ${from})
      list(SORT may)
      string(REPLACE ";" " " may "${may}")
      if(may STREQUAL "")
        set(may "nothing")
      endif()
      message("${rel}: ${line}: ${from} may include ${may}, not ${to}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) reach a layer above or beside their own (cmake/layers.cmake)")
endif()
if(STAMP)
  list(REMOVE_DUPLICATES edges)
  list(SORT edges)
  string(REPLACE ";" "\n" graph "${edges}")
  file(WRITE "${STAMP}" "${graph}\n")
endif()
