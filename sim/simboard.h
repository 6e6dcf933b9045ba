// The simulated programmer board.
#pragma once

// Makes the port names "sim" and "sim:<options>" open the simulated board (simoptions.h
// lists the options). Each call starts afresh: boards made by earlier calls are forgotten,
// so every test that registers gets new boards. simdevice.h reaches the board behind a port.
void RegisterSimBoard();
