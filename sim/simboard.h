// The simulated programmer board.
#pragma once

// Makes the port names "sim" and "sim:<options>" open the simulated board.
void RegisterSimBoard();
