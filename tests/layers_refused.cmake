# The include check refuses what reaches up or sideways, and a table with a circle: run on the
# small tree of fixtures/layers/, each wrong include is named, and nothing else is.
set(check ${SOURCE_DIR}/cmake/layers.cmake)
set(tree ${SOURCE_DIR}/tests/fixtures/layers)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${check}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong includes:\n${out}")
endif()
set(expected
  "src/engine/programmer.cpp: #include \"shell/tprojfm.h\": engine may include base chipdb image serial, not shell"
  "src/chipdb/chipfile.cpp: #include \"../shell/tprojfm.h\": chipdb may include base, not shell"
  "src/serial/tserial.cpp: #include <QObject>: serial may include base, not Qt"
  "sim/simdevice.cpp: #include \"engine/programmer.h\": sim may include base serial, not engine"
  "4 include(s) reach a layer above or beside their own")
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not say: ${line}\nIt said:\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} "-DLAYERS=base:;engine:shell base;shell:engine" -P ${check}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "the layers form a circle among: engine shell" at)
if(rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the check took a table with a circle:\n${out}")
endif()
