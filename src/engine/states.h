// The states of the receive state machine, chain by chain. Each keeps the number
// docs/protocol.md gives it, so that trace logs and that document line up; the code names
// them only by these constants. The list says which chain owns each state, and the engine
// routes every state by that owner alone (Programmer::Dispatch): the Core and Auto states are
// the engine's own, the others go to the operation that runs, which takes the states of its
// chain (a programming run those of the blank check and the verify too). A state whose owner
// has no route, or a number listed twice, does not compile.
#pragma once

// X(name, number, owner)
#define KORVANTA_PROTOCOL_STATES(X)                                                                  \
  /* idle, the board's hello, the handshake, the common end, the queries */                          \
  X(psIdle, 0, Core)                    /* the board's hello after a reset */                         \
  X(psVariablesReply, 10, Core)         /* "PI": the programming variables were taken */              \
  X(psModelReply, 11, Core)             /* the board's model */                                       \
  X(psCommandModeAgain, 12, Core)       /* "P" after a model reply "X" */                             \
  X(psVoltagesOnReply, 13, Core)        /* "V": read the configuration */                             \
  X(psConfigReply, 14, Core)            /* "C" and the configuration block */                         \
  X(psChipCheck, 15, Core)              /* "v": check the chip ID, go on to the operation */          \
  X(psChainEnd, 500, Core)              /* "v" at the end of a chain: leave command mode */           \
  X(psExitReply, 501, Core)             /* "Q": the chain is over */                                  \
  X(psProtocolReply, 750, Core)         /* the firmware's protocol name */                            \
  X(psProbeReply, 760, Core)            /* "??": a function the firmware does not know */             \
  /* read */                                                                                          \
  X(psReadStart, 50, Read)              /* "V": read the ROM */                                       \
  X(psReadRom, 51, Read)                /* the ROM words */                                           \
  X(psReadEepromStart, 52, Read)        /* "V": read the EEPROM */                                    \
  X(psReadEeprom, 53, Read)             /* the EEPROM bytes */                                        \
  X(psReadStore, 60, Read)              /* "v": store the configuration */                            \
  /* verify, also the verify pass of a programming run */                                             \
  X(psVerifyStart, 100, Verify)         /* "V": read the ROM */                                       \
  X(psVerifyRom, 101, Verify)           /* the ROM compared */                                        \
  X(psVerifyEepromStart, 102, Verify)   /* "V": read the EEPROM */                                    \
  X(psVerifyEeprom, 103, Verify)        /* the EEPROM compared */                                     \
  X(psVerifyIdFuses, 110, Verify)       /* "v": the ID and fuses compared */                          \
  /* blank check (the Blank command, and the first phase of a programming run) */                    \
  X(psBlankStart, 200, Blank)           /* "V": check the ROM */                                      \
  X(psBlankRom, 201, Blank)             /* "B" progress, then the ROM verdict */                      \
  X(psBlankEepromStart, 202, Blank)     /* "V": check the EEPROM */                                   \
  X(psBlankEeprom, 203, Blank)          /* the EEPROM verdict */                                      \
  X(psBlankReport, 204, Blank)          /* "v": the report, or the programming run's decisions */    \
  /* erase (the Blank command) */                                                                     \
  X(psEraseStart, 250, Blank)           /* "V": erase */                                              \
  X(psEraseDone, 251, Blank)            /* "Y": cycle the voltages */                                 \
  X(psEraseRestore, 252, Blank)         /* "V": write the calibration back */                         \
  X(psEraseResult, 253, Blank)          /* the erase or calibration result */                         \
  X(psEraseCheckConfig, 254, Blank)     /* the configuration after the erase; the blank check follows */ \
  X(psEraseProgress, 255, Blank)        /* "C" progress of a chip without ROM, then "Y" */            \
  /* programming run */                                                                               \
  X(psProgramErase, 205, Program)       /* "V": erase a chip that is not blank */                     \
  X(psProgramEraseReply, 206, Program)  /* "C" progress, then "Y" */                                  \
  X(psProgramRestore, 207, Program)     /* "V": write the backup calibration back */                  \
  X(psProgramRestoreReply, 208, Program) /* its result */                                             \
  X(psProgramRomStart, 400, Program)    /* "V": program the ROM */                                    \
  X(psProgramRom, 401, Program)         /* the board's requests for ROM words */                      \
  X(psProgramEepromStart, 402, Program) /* "V": program the EEPROM */                                 \
  X(psProgramEeprom, 403, Program)      /* the board's requests for EEPROM bytes */                   \
  X(psProgramEepromReadStart, 404, Program) /* "V": read the EEPROM back */                           \
  X(psProgramEepromCheck, 405, Program) /* the EEPROM compared */                                     \
  X(psProgramIdFuses, 406, Program)     /* "V": program the ID and fuses */                           \
  X(psProgramConfigWritten, 407, Program) /* the ID and fuses written: voltages off */                \
  X(psProgramConfigOff, 408, Program)   /* voltages on again */                                       \
  X(psProgramConfigRead, 409, Program)  /* "V": read the configuration back */                        \
  X(psProgramConfigReply, 410, Program) /* the configuration block */                                 \
  X(psProgramFinalCheck, 411, Program)  /* "v": the final check of 12- and 14-bit cores */            \
  X(psProgramIdWritten, 430, Program)   /* 16-bit: the ID written: voltages off */                    \
  X(psProgramIdOff, 431, Program)       /* "v": voltages on again */                                  \
  X(psProgramIdRead, 432, Program)      /* "V": read the configuration back */                        \
  X(psProgramIdReply, 433, Program)     /* the block; the verify pass follows */                      \
  X(psProgramFusesWritten, 451, Program) /* "Y": the fuses of a 16-bit core written */                \
  X(psProgramFusesOff, 452, Program)    /* "v": voltages on again */                                  \
  X(psProgramFusesRead, 453, Program)   /* "V": read the configuration back */                        \
  X(psProgramFusesReply, 454, Program)  /* the fuses compared */                                      \
  /* automatic programming */                                                                         \
  X(psAutoRemoveReply, 502, Auto)       /* "PA": waiting for the chip's removal */                    \
  X(psAutoRemoved, 503, Auto)           /* "Y": the chip is out */                                    \
  X(psAutoInsertReply, 600, Auto)       /* "PA": waiting for a chip */                                \
  X(psAutoInserted, 601, Auto)          /* "Y": a chip is in: program it */                           \
  /* debug vector */                                                                                  \
  X(psDebugWriteStart, 550, Debug)      /* "V": write the vector */                                   \
  X(psDebugWriteReply, 551, Debug)      /* its result */                                              \
  X(psDebugReadStart, 560, Debug)       /* "V": read the vector */                                    \
  X(psDebugReadReply, 561, Debug)       /* the 4 bytes */

enum ProtocolStates : int {
#define KORVANTA_STATE_ENUM(name, number, owner) name = number,
  KORVANTA_PROTOCOL_STATES(KORVANTA_STATE_ENUM)
#undef KORVANTA_STATE_ENUM
  // Not a state: NextState of a chain that stops after the configuration read, and
  // StateAfterErase of the Blank command (no programming follows).
  psNone = -1,
};
