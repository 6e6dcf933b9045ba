#include "simboard.h"

void RegisterSimBoard() {}
