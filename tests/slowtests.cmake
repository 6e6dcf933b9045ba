# Run by CTest once the discovered tests are known: the tests that start programs or wait in
# real time for a second or more get the label "slow", so that a developer can leave them out
# (ctest -LE slow) and run only them (ctest -L slow).
set(korvanta_slow_tests
  "^CliBoard\\."                 # korvanta-cli runs on the simulated board (each waits out the reset pulse)
  "^Failures/CliBoardFailure\\." # the same, one run a test
  "^QuietProgram\\.A(Good|Failing)Board" # the program itself in quiet mode
  "^PortRealTime\\."             # reply time-outs on a real pseudo-terminal
  "/OverAPty"                    # whole operations against korvanta-board
  "^Cli(WrongChip|Record|PortsJson|WatchFirstRun|AutoSummary|Terminal|OwnFiles)\\." # unattended runs on the board
  "^CliIncomplete\\.(AllowIncomplete|TheReadmeMakefile)" # korvanta-cli runs on the board (the reset pulse)
  "^Package\\."                 # cpack and lintian on the package
  "/CliEarlyEnd\\."              # korvanta-cli runs that read the largest chips
  "/CliCalibrated\\."            # korvanta-cli runs on calibrated chips
  "^CliFaults\\."                # korvanta-cli runs on boards that fail
  "^(Both/)?NetworkPort|^CliNetwork\\.|^(Modes/)?Ser2net|^PortChooserWindow\\." # whole operations over network ports, in real time
)
foreach(test IN LISTS unit_tests_TESTS scenario_tests_TESTS gui_tests_TESTS)
  foreach(pattern IN LISTS korvanta_slow_tests)
    if(test MATCHES "${pattern}")
      set_tests_properties("${test}" PROPERTIES LABELS slow)
      break()
    endif()
  endforeach()
endforeach()
