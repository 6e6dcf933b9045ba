// A COM port on the network: a serial port that a server (ser2net, an RFC 2217 device server,
// korvanta-board --listen) serves over TCP.
//   rfc2217://HOST:PORT  telnet with COM-PORT-OPTION (RFC 2217): the line is set to the
//                        program's settings and DTR and RTS are driven over the network.
//   tcp://HOST:PORT      the bytes alone (a raw TCP port): no line settings, no modem lines.
// HOST is a name, an IPv4 address or an IPv6 address in brackets ([::1]).
#pragma once

#include <memory>
#include <string>

#include "serial/portdevice.h"

enum class NetKind { Raw, Rfc2217 };

struct NetAddress {
  NetKind kind = NetKind::Raw;
  std::string host;  // without the brackets of an IPv6 address
  int port = 0;
  // "HOST:PORT" as written ("[::1]:7000"), and the whole address ("rfc2217://HOST:PORT").
  std::string HostPort() const;
  std::string Text() const;
};

// The name starts with one of the network kinds (well formed or not).
bool IsNetworkPortName(const std::string& name);
// false with the reason in error ("no port (the form is ...)") for a name that is not a
// well-formed network address.
bool ParseNetAddress(const std::string& name, NetAddress& address, std::string& error);

// A device for the name; one that is not well formed still exists but cannot be opened (EINVAL,
// its OpenErrorText says why).
std::unique_ptr<PortDevice> CreateNetPortDevice(const std::string& name);

// How long an open waits for the server to accept the connection, and (rfc2217) for its
// answer to the telnet negotiation.
constexpr int kNetConnectTimeoutMs = 3000;
constexpr int kNetNegotiationTimeoutMs = 2000;
