# The layers: each folder with the folders directly beneath it. CMakeLists.txt links each layer
# library of src/ with the layers its row names, and cmake/layers.cmake checks every include
# against the table (a folder may include its own, those beneath it and whatever lies beneath
# them). "Qt" stands for Qt's own headers.
set(KORVANTA_DEFAULT_LAYERS
  "base:"
  "chipdb:base"
  "image:chipdb"
  "fuses:image"
  "serial:base"
  "engine:serial image"
  "project:engine fuses"
  "shell:project"
  "sim:serial"
  "cli:project sim"
  "gui:shell Qt"
  "app:gui sim"
  # The tests and tools, by what they test: none but the skin's own include Qt.
  "tests/support:shell cli"
  "tests/unit:tests/support"
  "tests/scenario:tests/support"
  "tests/gui:tests/support gui"
  "tests/tsan:gui"
  "fuzz:tests/support"
  "bench:tests/support gui"
  "tools/completion:cli"
  "tools/socketart:Qt"
)
