// The telnet layer of a network port: commands taken out of the stream wherever the reads cut
// them, data bytes 255 escaped both ways, and option negotiation that never loops.
#include <gtest/gtest.h>

#include "serial/telnet.h"

namespace {

using namespace telnet;

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(Telnet, CommandsAreTakenOutOfTheDataWhereverTheReadsCutThem) {
  // What ser2net sends on a connection, the board's greeting, a COM port answer with an
  // escaped 255 in its value, and data bytes 255 and 13.
  const std::string stream = B({IAC, WILL, 3, IAC, DO, 44, 'B', 1, IAC, SB, 44, 101, 0, 0, 0x4B, IAC, IAC, IAC, SE,
                                IAC, IAC, 13, 0, IAC, 241 /* NOP */, 'Q'});
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    Decoder decoder;
    std::string data;
    std::vector<Decoder::Command> commands;
    decoder.Feed(reinterpret_cast<const uint8_t*>(stream.data()), cut, data, commands);
    decoder.Feed(reinterpret_cast<const uint8_t*>(stream.data()) + cut, stream.size() - cut, data, commands);
    SCOPED_TRACE(cut);
    EXPECT_EQ(data, B({'B', 1, 255, 13, 0, 'Q'}));
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].verb, WILL);
    EXPECT_EQ(commands[0].option, 3);
    EXPECT_EQ(commands[1].verb, DO);
    EXPECT_EQ(commands[1].option, 44);
    EXPECT_EQ(commands[2].verb, SB);
    EXPECT_EQ(commands[2].option, 44);
    EXPECT_EQ(commands[2].payload, B({101, 0, 0, 0x4B, 255}));
  }
}

TEST(Telnet, DataAndComPortCommandsAreEscapedForTheNetwork) {
  const uint8_t data[] = {0x3F, 0xFF, 0x00, 0xFF};
  EXPECT_EQ(Escape(data, sizeof data), B({0x3F, 255, 255, 0, 255, 255}));
  EXPECT_EQ(ComPort(cpSetBaudrate, BaudValue(19200)), B({IAC, SB, 44, 1, 0, 0, 0x4B, 0, IAC, SE}));
  EXPECT_EQ(ComPortByte(cpSetControl, ctlDtrOff), B({IAC, SB, 44, 5, 9, IAC, SE}));
  EXPECT_EQ(ComPort(cpSetBaudrate, BaudValue(0xFF00FF)), B({IAC, SB, 44, 1, 0, 255, 255, 0, 255, 255, IAC, SE}));
  EXPECT_EQ(BaudOf(BaudValue(115200)), 115200u);
}

TEST(Telnet, NegotiationAgreesOnceAndRefusesWhatAnEndDoesNotDo) {
  // The client: binary, suppress go-ahead and the COM port option for itself; binary and
  // suppress go-ahead for the server.
  Negotiator client({OptBinary, OptSuppressGoAhead, OptComPort}, {OptBinary, OptSuppressGoAhead});
  EXPECT_EQ(client.AskWill(OptComPort), Negotiation(WILL, OptComPort));
  EXPECT_EQ(client.AskWill(OptComPort), "");  // asked already
  EXPECT_FALSE(client.Ours(OptComPort));
  EXPECT_EQ(client.Receive(DO, OptComPort), "");  // the answer to the question: no reply
  EXPECT_TRUE(client.Ours(OptComPort));
  EXPECT_EQ(client.Receive(DO, OptComPort), "");  // said again: still no reply (no loop)
  // The server's own offers: echo is refused (the board's bytes would come back), SGA agreed.
  EXPECT_EQ(client.Receive(WILL, OptEcho), Negotiation(DONT, OptEcho));
  EXPECT_FALSE(client.Theirs(OptEcho));
  EXPECT_EQ(client.Receive(WILL, OptSuppressGoAhead), Negotiation(DO, OptSuppressGoAhead));
  EXPECT_EQ(client.Receive(WILL, OptSuppressGoAhead), "");
  EXPECT_EQ(client.Receive(DO, 24 /* terminal type */), Negotiation(WONT, 24));
  EXPECT_EQ(client.Receive(DONT, OptEcho), "");  // never on: nothing to say
  // A server without RFC 2217 refuses the option.
  Negotiator other({OptComPort}, {});
  other.AskWill(OptComPort);
  EXPECT_EQ(other.Receive(DONT, OptComPort), "");
  EXPECT_FALSE(other.Ours(OptComPort));
  EXPECT_TRUE(other.RefusedOurs(OptComPort));
  // An option withdrawn later is acknowledged once.
  EXPECT_EQ(client.Receive(DONT, OptComPort), Negotiation(WONT, OptComPort));
  EXPECT_FALSE(client.Ours(OptComPort));
  EXPECT_EQ(client.Receive(DONT, OptComPort), "");
}

}  // namespace
