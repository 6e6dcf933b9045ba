// The engine's frame: the data-received event, the error exit, the states every operation
// shares (the board's hello, the handshake, the end of a chain, the queries, automatic
// programming's chip waits), the board's reset, the return to idle and the reply time-out.
#include "engine/programmer.h"

#include "base/boardmodels.h"
#include "base/host.h"
#include "base/trace.h"
#include "chipdb/chipfile.h"
#include "engine/operations.h"
#include "engine/wire.h"
#include "serial/tserial.h"

namespace {

constexpr int kTimeoutTicks = 14;  // 1.4 s without data
constexpr int kProbeTicks = 10;    // the probe gets the last 4 ticks
constexpr uint8_t kProbe = 0x3F;   // "?"
constexpr int kResetPulseMs = 1000;
constexpr int kChipSwapWaitMs = 200;  // automatic programming: after a chip went in or out

std::string ModelName(int model) { return BoardModelOf(model).ShortName; }

}  // namespace

Programmer::Programmer(Host& host, TSerial& port, ProgrammerEvents& events, Decisions& decisions, TTimer* timer)
    : host(host), port(port), events(events), decisions(decisions), watchdog(timer) {
  if (!watchdog) {
    ownTimer = std::make_unique<TTimer>("Watchdog", 100, false);
    ownTimer->OnTimer = [this] { WatchdogTick(); };
    ownTimer->Attach(&host);
    watchdog = ownTimer.get();
  }
}

Programmer::~Programmer() {
  if (ownTimer) ownTimer->Attach(nullptr);
}

// ---- Operations --------------------------------------------------------------------------------

void Programmer::Read(const ChipTarget& target, DeviceImage& image, bool check) {
  InitialiseProgrammerVariables(std::make_unique<ReadOperation>(*this, target, image, check));
}

void Programmer::Verify(const ChipTarget& target, const DeviceImage& image, const std::string& id, bool all) {
  InitialiseProgrammerVariables(std::make_unique<VerifyOperation>(*this, target, image, id, all));
}

void Programmer::BlankCheck(const ChipTarget& target) {
  InitialiseProgrammerVariables(std::make_unique<BlankOperation>(*this, target, false));
}

void Programmer::Erase(const ChipTarget& target) {
  InitialiseProgrammerVariables(std::make_unique<BlankOperation>(*this, target, true));
}

void Programmer::Program(const ChipTarget& target, DeviceImage& image, const std::string& id,
                         const ProgramOptions& options) {
  InitialiseProgrammerVariables(std::make_unique<ProgramOperation>(*this, target, image, id, options));
}

void Programmer::ReadChipId(const ChipTarget& target) {
  InitialiseProgrammerVariables(std::make_unique<ConfigurationQuery>(*this, target, ConfigurationQuery::Kind::ChipId));
}

void Programmer::ReadCalibration(const ChipTarget& target) {
  InitialiseProgrammerVariables(std::make_unique<ConfigurationQuery>(*this, target, ConfigurationQuery::Kind::Calibration));
}

void Programmer::ReadConfiguration(const ChipTarget& target) {
  InitialiseProgrammerVariables(std::make_unique<ConfigurationQuery>(*this, target, ConfigurationQuery::Kind::Block));
}

void Programmer::WriteDebugVector(const ChipTarget& target, const std::array<uint8_t, 3>& vector) {
  InitialiseProgrammerVariables(std::make_unique<DebugVectorOperation>(*this, target, true, vector));
}

void Programmer::ReadDebugVector(const ChipTarget& target) {
  InitialiseProgrammerVariables(std::make_unique<DebugVectorOperation>(*this, target, false, std::array<uint8_t, 3>{}));
}

// The one way an operation starts: the programming variables, then the handshake.
void Programmer::InitialiseProgrammerVariables(std::unique_ptr<Operation> next) {
  Retire();
  operation = std::move(next);
  operation->Begin();
  Protocol.Resetting = false;
  Protocol.OutcomeStands = false;
  Protocol.LastOutcome = Outcome{};
  ++Protocol.ChainsStarted;
  events.Busy();
  const ChipTarget& target = operation->target;
  Send(wire::Bytes({wire::EnterCommandMode, wire::InitialiseVariables}) + wire::VariablesBlock(target.chip, target.icsp));
  Protocol.ProtocolState = psVariablesReply;
  Protocol.CancelRequested = false;
  watchdog->SetEnabled(true);
  SetStatus(target.chip.ChipId == 0xFFFF ? std::string("Initializing...") : "Checking for " + target.name + "...");
}

void Programmer::QueryProtocol() {
  if (Protocol.ProtocolState != psIdle) return;
  Send(wire::Bytes({wire::EnterCommandMode, wire::QueryProtocol}));
  Protocol.ProtocolState = psProtocolReply;
  watchdog->SetEnabled(true);
}

void Programmer::WaitForChip() {
  events.Busy();
  Send(wire::Bytes({wire::EnterCommandMode, wire::WaitChipInsert}));
  Protocol.ProtocolState = psAutoInsertReply;
  watchdog->SetEnabled(true);
}

int Programmer::TransferCount() const { return operation ? operation->TransferCount : 0; }

int Programmer::BlankResult() const { return operation ? operation->BlankResult() : 0; }

// An operation that ends or is replaced while one of its own steps runs goes once that step is
// over (at the end of the event, the tick or the answer that ran it).
void Programmer::Retire() {
  if (operation) retired.push_back(std::move(operation));
}

// ---- What the engine shows -----------------------------------------------------------------------

void Programmer::SetStatus(const std::string& text) { events.Status(text); }

void Programmer::SetOutcome(const Outcome& outcome) {
  Protocol.LastOutcome = outcome;
  trace::Line("outcome " + DescribeOutcome(outcome));
  events.OutcomeSet(outcome);
}

// A message stops the reply time-out while it is open: no reply is taken meanwhile, and the
// count goes on afresh once it is answered.
void Programmer::Tell(const std::string& text, TMsgDlgType type) {
  const bool running = watchdog->Enabled();
  watchdog->SetEnabled(false);
  events.Message(text, type);
  if (running) watchdog->SetEnabled(true);
}

void Programmer::ShowOutcome(const Outcome& outcome, TMsgDlgType type) {
  SetOutcome(outcome);
  Tell(outcome.text, type);
}

// A question stops the reply time-out until it is answered, and what the board sends waits
// (Receive takes nothing meanwhile). An answer given at once goes on within the step that
// asked; one that comes later goes on from there, then takes what has come.
void Programmer::Ask(Question question, const std::string& text, std::function<void(bool yes)> then) {
  resumeAfterAnswer = watchdog->Enabled();
  watchdog->SetEnabled(false);
  pendingAnswer = std::move(then);
  const unsigned token = ++questionToken;
  const bool wasAsking = asking;
  asking = true;
  decisions.Ask(question, text, mbYesNo, mtConfirmation, [this, token](TModalResult answer) { Answered(token, answer); });
  asking = wasAsking;
}

void Programmer::Answered(unsigned token, TModalResult answer) {
  if (token != questionToken || !pendingAnswer) return;  // the chain has gone on without it
  std::function<void(bool yes)> then = std::move(pendingAnswer);
  pendingAnswer = nullptr;
  if (resumeAfterAnswer) watchdog->SetEnabled(true);
  if (asking) {  // answered at once: the step that asked goes on
    then(answer == mrYes);
    return;
  }
  Protocol.EventEnded = false;
  then(answer == mrYes);
  if (!Protocol.EventEnded && Protocol.ReplyError) ErrorExit();
  if (!QuestionOpen() && port.Active() && port.RxWaiting() > 0) Receive();
  retired.clear();
}

// ---- The data-received event -----------------------------------------------------------------------

void Programmer::Receive() {
  if (QuestionOpen()) return;  // taken once the question is answered
  Protocol.WatchdogTicks = 0;
  Operation* op = operation.get();
  uint8_t byte = 0;
  bool dropped = false;
  while (port.ReadByte(byte) == 1) {
    // The bytes of a memory reply count down; once its state has stopped taking it, the rest is
    // the board finishing what it was asked for, not the reply the chain waits for now.
    if (op && op->ReplyLeft > 0) {
      --op->ReplyLeft;
      if (Protocol.ProtocolState != op->ReplyState) {
        dropped = true;
        continue;
      }
    }
    Protocol.RxBuffer += static_cast<char>(byte);
  }
  if (dropped) ShowRestOfReply(*op);
  if (op && op->ReplyLeft == 0 && !op->HeldBack.empty()) {
    port.WriteString(op->HeldBack);  // the reply is all in: the board listens again
    op->HeldBack.clear();
  }
  if (!Protocol.RxBuffer.empty()) {
    const int len = static_cast<int>(Protocol.RxBuffer.size());
    Protocol.EventEnded = false;
    Dispatch(len);
    if (!Protocol.EventEnded && Protocol.ReplyError) ErrorExit();
  }
  retired.clear();
}

// Each state goes by its owner in engine/states.h; a number the list does not name does
// nothing: its bytes stay in Protocol.RxBuffer.
void Programmer::Dispatch(int len) {
  switch (Protocol.ProtocolState) {
#define KORVANTA_STATE_ROUTE(name, number, owner) \
  case name:                                      \
    Route##owner(len);                            \
    break;
    KORVANTA_PROTOCOL_STATES(KORVANTA_STATE_ROUTE)
#undef KORVANTA_STATE_ROUTE
    default:
      break;
  }
}

void Programmer::TakeInOperation(int len) {
  if (operation) operation->Take(len);
}

// The rest of a memory reply the chain no longer takes can take long (half a minute for the ROM
// of the largest 18F in real time): the status line and the bar show it coming in.
void Programmer::ShowRestOfReply(Operation& op) {
  const int unit = op.ReplyRom ? 2 : 1;
  if (!op.RestShown) {
    op.RestShown = true;
    SetStatus(std::string("Waiting for the rest of the ") + (op.ReplyRom ? "ROM" : "EEPROM") + "...");
    events.ProgressMax(op.ReplyLength / unit);
  }
  events.Progress((op.ReplyLength - op.ReplyLeft) / unit);
}

bool Programmer::CutShort() {
  if (!operation || operation->ReplyLeft == 0 || Protocol.ProtocolState == operation->ReplyState) return false;
  Protocol.OutcomeStands = true;
  Reset(true);
  return true;
}

bool Programmer::Idle() const { return Protocol.ProtocolState == psIdle && !watchdog->Enabled(); }

void Programmer::ErrorExit() {
  const Outcome outcome{Result::BoardError, "", -1, 0, 0, "Received data error."};
  SetOutcome(outcome);
  if (events.EndHere(outcome)) return;
  ReturnToIdle(false);
  SetStatus("Error...");
  Tell("Received data error.\r\rAbout to apply reset...", mtError);
  events.Repaint();
  Reset(true);
}

void Programmer::Send(const std::string& bytes) {
  if (operation && operation->ReplyLeft > 0) {
    operation->HeldBack += bytes;  // sent once the board has sent the rest of the memory reply
    return;
  }
  port.WriteString(bytes);
}

bool Programmer::Expect(const char* reply) {
  if (Protocol.RxBuffer == reply) return true;
  Protocol.ReplyError = true;
  return false;
}

void Programmer::Advance(const char* reply, const std::string& bytes, int next, const char* status) {
  if (!Expect(reply)) return;
  Protocol.RxBuffer.clear();
  if (status) SetStatus(status);
  Send(bytes);
  Protocol.ProtocolState = next;
}

bool Programmer::TakeConfigReply(int len, std::string& block) {
  if (len != 1 + wire::kConfigBlockSize) return false;
  if (Protocol.RxBuffer[0] != 'C') {
    Protocol.ReplyError = true;
    return false;
  }
  block = Protocol.RxBuffer.substr(1, wire::kConfigBlockSize);
  Protocol.RxBuffer.clear();
  return true;
}

void Programmer::CancelTransfer() {
  SetOutcome(Outcome{Result::Cancelled, "", -1, 0, 0, ""});
  ReturnToIdle(true);
  Reset(true);
  events.EndHere(Protocol.LastOutcome);
}

// ---- The states every chain shares -----------------------------------------------------------------

void Programmer::TakeGreeting(int model) {
  if (!IsKnownModel(model)) {
    ReturnToIdle(false);
    return;
  }
  if (model != Model) {
    ReturnToIdle(false);
    SetStatus("System matching...");
    Tell("Program mode = " + ModelName(Model) + ", connected board = " + ModelName(model) +
             ".\r\rWill attempt to match the board",
         mtInformation);
    events.Repaint();
    events.Greeting(model);  // the owner selects the board's model
    return;
  }
  SetStatus(ModelName(model) + " board connected");
  events.Repaint();
  ReturnToIdle(false);
  Protocol.Greeted = true;
  events.Greeting(model);
}

void Programmer::TakeCoreState(int len) {
  using namespace wire;
  std::string& rx = Protocol.RxBuffer;
  switch (Protocol.ProtocolState) {
    case psIdle:  // the board's hello after a reset: "B" and its model
      if (len < 2) {
        rx.clear();
        return;
      }
      if (rx[0] != 'B') {
        ReturnToIdle(false);
        return;
      }
      TakeGreeting(static_cast<uint8_t>(rx[1]));
      return;
    case psProtocolReply: {  // the firmware's protocol
      if (len != 5) return;
      const std::string firmware = rx.substr(1);
      SetStatus("Protocol Number...");
      Send(Bytes({ExitCommandMode}));
      Protocol.ProtocolState = psExitReply;
      const std::string verdict =
          firmware == kProtocolName
              ? "System is matched."
              : "System missmatch.\r\rPlease use old Korvanta to update firmware to match new Korvanta.";
      Tell(std::string("Korvanta: ") + kProtocolName + "   Firmware: " + firmware + "\r\r" + verdict, mtInformation);
      SetOutcome(Outcome{Result::Completed, "", -1, 0, 0, ""});
      rx.clear();
      return;
    }
    case psProbeReply:  // the answer to the probe: the board does not know the function it was sent
      if (rx != "??") return;
      SetStatus("Function Error...");
      ReturnToIdle(false);
      ShowOutcome(Outcome{Result::BoardError, "", -1, 0, 0, "Received function not supported by this firmware version."},
                  mtError);
      SetStatus("Ready");
      events.EndHere(Protocol.LastOutcome);
      return;
    case psChainEnd:  // every chain comes here after VoltagesOff
      if (!Expect("v")) return;
      Send(Bytes({ExitCommandMode}));
      rx.clear();
      Protocol.ProtocolState = psExitReply;
      return;
    case psExitReply:
      TakeChainEnd(len);
      return;
    default:
      TakeHandshake(len);
      return;
  }
}

// States 10 to 15: the board's model, the configuration read, the chip check. The handshake
// belongs to the operation it starts.
void Programmer::TakeHandshake(int len) {
  using namespace wire;
  if (!operation) return;
  switch (Protocol.ProtocolState) {
    case psVariablesReply:
      if (len != 2) return;
      Advance("PI", Bytes({QueryModel}), psModelReply);
      return;
    case psModelReply:
      if (len == 1) TakeModelReply();
      return;
    case psCommandModeAgain:
      if (len != 1) return;
      Advance("P", Bytes({VoltagesOn}), psVoltagesOnReply);
      return;
    case psVoltagesOnReply:
      Advance("V", Bytes({ReadConfig}), psConfigReply);
      return;
    case psConfigReply:
      if (!TakeConfigReply(len, Protocol.ConfigBlock)) return;
      Send(VoltagesOff16(operation->Core()));
      Protocol.HandshakeConfig = Protocol.ConfigBlock;
      Protocol.ProtocolState = psChipCheck;
      return;
    case psChipCheck:
      TakeChipCheck();
      return;
    default:
      return;
  }
}

void Programmer::TakeModelReply() {
  using namespace wire;
  std::string& rx = Protocol.RxBuffer;
  const int model = static_cast<uint8_t>(rx[0]);
  if (rx[0] == 'X') {  // a board that does not know the model command
    rx.clear();
    Send(Bytes({EnterCommandMode}));
    Protocol.ProtocolState = psCommandModeAgain;
    Protocol.EventEnded = true;
    return;
  }
  if (!IsKnownModel(model)) {
    Protocol.ReplyError = true;
    return;
  }
  if (model == Model) {
    Send(Bytes({VoltagesOn}));
    Protocol.ProtocolState = psVoltagesOnReply;
    rx.clear();
    return;
  }
  Send(Bytes({ExitCommandMode}));
  SetStatus("Error...");
  ShowOutcome(Outcome{Result::BoardError, "", -1, 0, 0,
                      "You are trying to connect to [ " + ModelName(Model) + " ]\r\rPlease select [ " + ModelName(model) +
                          " ] to match your programmer board."},
              mtError);
  Protocol.ProtocolState = psExitReply;
  rx.clear();
}

// The chip check after the configuration read: another chip in the socket than the one chosen
// is asked about.
void Programmer::TakeChipCheck() {
  if (!Expect("v")) return;
  Protocol.RxBuffer.clear();
  const int device = wire::ConfigDeviceId(Protocol.ConfigBlock);
  const ChipTarget& target = operation->target;
  if (target.chip.ChipId != 0xFFFF && target.chip.ChipId != device && operation->AsksAboutChip()) {
    SetStatus("Confirming...");
    Ask(Question::ChipId,
        "The programmer does not recognise the [" + target.name + "] processor\r\rContinue anyway?\r\rThe socket holds " +
            ChipWithIdText(target.chipFile, device) + ".",
        [this](bool yes) {
          if (yes) {
            GoOnAfterChipCheck();
            return;
          }
          SetOutcome(Outcome{Result::Refused, "", -1, 0, 0, ""});
          Send(wire::Bytes({wire::ExitCommandMode}));
          Protocol.ProtocolState = psExitReply;
          Protocol.EventEnded = true;
        });
    return;
  }
  GoOnAfterChipCheck();
}

void Programmer::GoOnAfterChipCheck() {
  if (operation->firstState == psNone) {
    Send(wire::Bytes({wire::ExitCommandMode}));
    operation->ConfigurationRead();
    SetOutcome(Outcome{Result::Completed, "", -1, 0, 0, ""});
    Protocol.ProtocolState = psExitReply;
    return;
  }
  Protocol.ProtocolState = operation->firstState;
  Send(wire::VoltagesOn16(operation->Core()));
}

// The end of the chain: the board's "Q". A chip of automatic programming goes on to wait for
// the chip's removal; any other chain returns to idle.
void Programmer::TakeChainEnd(int len) {
  if (len != 1) return;
  if (!Expect("Q")) return;
  if (events.EndHere(Protocol.LastOutcome)) return;
  if (operation && operation->InSeries()) {
    Send(wire::Bytes({wire::EnterCommandMode, wire::WaitChipRemove}));
    Protocol.RxBuffer.clear();
    Protocol.ProtocolState = psAutoRemoveReply;
    events.RunEnded();
  } else {
    ReturnToIdle(true);
  }
}

// Automatic programming's waits: for a chip without a time limit, then the chip's run (its
// owner starts it), then for the chip's removal, then for the next chip.
void Programmer::TakeChipWaitState() {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psAutoInsertReply:
    case psAutoRemoveReply: {
      if (!Expect("PA")) return;
      Protocol.RxBuffer.clear();
      watchdog->SetEnabled(false);
      const bool insertion = Protocol.ProtocolState == psAutoInsertReply;
      const std::string status = insertion ? "Waiting for chip insertion..." : "Waiting for chip removal...";
      SetStatus(status);
      events.WaitingForChip(status);
      Protocol.ProtocolState = insertion ? psAutoInserted : psAutoRemoved;
      return;
    }
    case psAutoInserted:  // a chip was inserted
      if (!Expect("Y")) return;
      Protocol.RxBuffer.clear();
      watchdog->SetEnabled(false);
      host.Sleep(kChipSwapWaitMs);
      events.ChipInserted();
      return;
    case psAutoRemoved:  // the chip was removed: wait for the next one
      if (!Expect("Y")) return;
      watchdog->SetEnabled(false);
      Protocol.RxBuffer.clear();
      host.Sleep(kChipSwapWaitMs);
      Send(Bytes({EnterCommandMode, WaitChipInsert}));
      watchdog->SetEnabled(true);
      Protocol.ProtocolState = psAutoInsertReply;
      return;
    default:
      return;
  }
}

// ---- The port, the reset and the reply time-out --------------------------------------------------

bool Programmer::OpenPort(int number) {
  if (number < 1 || number > 9) return false;  // the port as it was, open or not
  if (!port.PortName().empty()) {
    port.SetActive(false);  // a port named directly goes; the number's device opens
    port.SetPortName("");
  }
  // Closed first: a new port given to an open component opens at once, and opening it again
  // would connect twice (a board on the network that serves one client refuses the second).
  port.SetActive(false);
  port.SetPort(number);
  port.SetActive(true);
  return PortOpened();
}

bool Programmer::OpenPortNamed(const std::string& name) {
  if (name.empty()) return false;
  port.SetActive(false);
  port.SetPortName(name);
  port.SetActive(true);
  return PortOpened();
}

// A new connection: the board's greeting is still to come.
bool Programmer::PortOpened() {
  if (!port.Active()) return false;
  Protocol.Greeted = false;
  resetLineMissingSaid = false;
  return true;
}

void Programmer::SetResetLine(int level) {
  if (port.Active()) port.SetModemLine(1, level == 1);
}

void Programmer::ReturnToIdle(bool showReady) {
  watchdog->SetEnabled(false);
  // A question left open is not asked any longer: its answer is dropped.
  pendingAnswer = nullptr;
  ++questionToken;
  Retire();
  Protocol.ReturnToIdle();
  events.Idle();
  if (showReady) SetStatus("Ready");
  port.AbortRx();
}

void Programmer::Reset(bool dropReceived) {
  ReturnToIdle(false);
  if (port.Active() && !port.HasResetLine()) {
    // A raw network port carries no DTR: no pulse. The board greets when the server opens its
    // port, which is this connection's start; once it has, nothing can reset it from here.
    if (dropReceived) port.PurgeRx();
    if (!Protocol.Greeted) {
      events.Busy();
      Protocol.Resetting = true;
      watchdog->SetEnabled(true);
      return;
    }
    if (!resetLineMissingSaid) {
      resetLineMissingSaid = true;
      events.Notice(port.DeviceName() + " has no reset line; the board must greet when the server opens its port");
    }
    SetStatus("Ready");
    return;
  }
  Protocol.Greeted = false;
  events.Busy();
  Protocol.Resetting = true;
  SetResetLine(ResetLevel == 1 ? 0 : 1);
  // What the board sent before its reset is not taken after it: a board that greeted when the
  // port opened greets again once this reset ends, and the first greeting taken for the
  // second would let the next exchange start into it. Only a board that runs with the other
  // polarity greets at the open and never again; its greeting is kept for that case.
  Protocol.EarlyGreeting = -1;
  if (port.Active()) {
    std::string before;
    uint8_t byte = 0;
    while (before.size() <= 2 && port.ReadByte(byte) == 1) before += static_cast<char>(byte);
    port.PurgeRx();
    if (before.size() == 2 && before[0] == 'B') Protocol.EarlyGreeting = static_cast<uint8_t>(before[1]);
  }
  SetStatus("Resetting Korvanta...");
  events.Repaint();
  host.Sleep(kResetPulseMs);
  // After an exchange that was cut short, what has come by now is the rest of it (the board
  // that ran it has been held in reset all through the pulse, so it cannot have greeted):
  // it must not be taken for the greeting. Otherwise a greeting may already be waiting (a
  // board that runs with the other polarity greets when the port opens or during the pulse).
  if (dropReceived && port.Active()) port.PurgeRx();
  SetResetLine(ResetLevel);
  watchdog->SetEnabled(true);
}

void Programmer::AwaitGreeting() {
  Protocol.ProtocolState = psIdle;  // the greeting is taken as after a reset
  watchdog->SetEnabled(true);
}

// A network port whose connection has gone ends the exchange at once, naming the address.
// The port is closed; the next operation needs it opened again.
bool Programmer::EndOnLostConnection() {
  const std::string lost = port.ConnectionLost();
  if (lost.empty()) return false;
  ReturnToIdle(false);
  port.SetActive(false);
  events.ConnectionLost();
  SetStatus("Error...");
  ShowOutcome(Outcome{Result::NoAnswer, "", -1, 0, 0, lost}, mtError);
  SetStatus("Ready");
  events.EndHere(Protocol.LastOutcome);
  return true;
}

void Programmer::WatchdogTick() {
  if (EndOnLostConnection()) {
    retired.clear();
    return;
  }
  ++Protocol.WatchdogTicks;
  if (Protocol.WatchdogTicks != kTimeoutTicks) return;
  if (Protocol.Resetting && Protocol.EarlyGreeting >= 0) {
    // No greeting after the reset, but the board greeted when the port opened: it runs with
    // the other reset polarity. That greeting is the board's.
    const int model = Protocol.EarlyGreeting;
    Protocol.EarlyGreeting = -1;
    TakeGreeting(model);
  } else if (Protocol.Resetting) {
    // No answer since the last reset.
    ReturnToIdle(false);
    SetStatus("Reset error...");
    // A board that has not finished sending what the chain no longer takes (a port without
    // modem lines cannot reset it) keeps the chain's outcome: the failure is only told.
    if (Protocol.OutcomeStands) Tell(ResetFailureText(), mtError);
    else ShowOutcome(Outcome{Result::NoAnswer, "", -1, 0, 0, ResetFailureText()}, mtError);
    SetStatus("Ready");
    Protocol.Resetting = false;
    events.EndHere(Protocol.LastOutcome);
  } else if (Protocol.ProbeSent) {
    ReturnToIdle(false);
    SetStatus("Error...");
    SetOutcome(Outcome{Result::NoAnswer, "", -1, 0, 0, "The board is not responding"});
    Tell("The board is not responding\r\rAbout to apply reset...", mtError);
    events.Repaint();
    if (!events.EndHere(Protocol.LastOutcome)) Reset(true);
  } else {
    // An exchange stopped: ask the board whether it is still there.
    ReturnToIdle(false);
    port.WriteByte(kProbe);
    Protocol.ProtocolState = psProbeReply;
    Protocol.ProbeSent = true;
    Protocol.WatchdogTicks = kProbeTicks;
    Protocol.Resetting = false;
    watchdog->SetEnabled(true);
  }
  retired.clear();
}

std::string Programmer::OpenFailureText() const {
  std::string text = "There appears to be a problem accessing the COM Port";
  if (!port.Active() && !port.OpenError().empty()) text += "\r\r" + port.DeviceName() + ": " + port.OpenError();
  return text;
}

std::string Programmer::ResetFailureText() const {
  const BoardModel& model = BoardModelOf(Model);
  std::string text = "Reset failed. Please check...\r\rCommunications port, currently [ ";
  if (!port.Active())
    text += "None";
  else
    text += port.PortName().empty() ? "COM " + std::to_string(port.Port()) : port.PortName();
  text += " ]\r";
  text += model.ResetExtraLine;
  text += "Board connections and power\r";
  text += "Mode =  [ ";
  text += model.ShortName;
  text += " ], make sure this setting matches programmer board";
  return text;
}
