/*
 * Makes simulated ports come from CreateSimPortDevice, once ForgetSimSessions has run.
 */
#include "simboard.h"

#include "serial/portdevice.h"
#include "simdevice.h"

void RegisterSimBoard() {
  ForgetSimSessions();
  SetSimPortFactory([](const std::string& options, Host& host) { return CreateSimPortDevice(options, host); });
}
