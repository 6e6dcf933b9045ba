#include "serial/telnet.h"

#include <algorithm>

namespace telnet {

std::string Escape(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size + 8);
  for (size_t i = 0; i < size; ++i) {
    out += static_cast<char>(data[i]);
    if (data[i] == IAC) out += static_cast<char>(IAC);
  }
  return out;
}

std::string Escape(const std::string& data) {
  return Escape(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

std::string Negotiation(uint8_t verb, uint8_t option) {
  return {static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
}

std::string ComPort(uint8_t command, const std::string& value) {
  std::string out{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(OptComPort), static_cast<char>(command)};
  out += Escape(value);
  out += static_cast<char>(IAC);
  out += static_cast<char>(SE);
  return out;
}

std::string ComPortByte(uint8_t command, uint8_t value) { return ComPort(command, std::string(1, static_cast<char>(value))); }

std::string BaudValue(uint32_t rate) {
  return {static_cast<char>(rate >> 24), static_cast<char>(rate >> 16), static_cast<char>(rate >> 8), static_cast<char>(rate)};
}

uint32_t BaudOf(const std::string& value) {
  uint32_t rate = 0;
  for (size_t i = 0; i < 4 && i < value.size(); ++i) rate = rate << 8 | static_cast<uint8_t>(value[i]);
  return rate;
}

void Decoder::Feed(const uint8_t* bytes, size_t size, std::string& data, std::vector<Command>& commands) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = bytes[i];
    switch (state) {
      case State::Data:
        if (b == IAC)
          state = State::Iac;
        else
          data += static_cast<char>(b);
        break;
      case State::Iac:
        if (b == IAC) {
          data += static_cast<char>(IAC);
          state = State::Data;
        } else if (b >= WILL && b <= DONT) {
          current = Command{b, 0, {}};
          state = State::Verb;
        } else if (b == SB) {
          state = State::SbOption;
        } else {
          state = State::Data;  // NOP, GA, a stray SE...: nothing to act on
        }
        break;
      case State::Verb:
        current.option = b;
        commands.push_back(current);
        state = State::Data;
        break;
      case State::SbOption:
        current = Command{SB, b, {}};
        state = State::Sb;
        break;
      case State::Sb:
        if (b == IAC)
          state = State::SbIac;
        else
          current.payload += static_cast<char>(b);
        break;
      case State::SbIac:
        if (b == SE) {
          commands.push_back(current);
          state = State::Data;
        } else {
          // IAC IAC is a data byte 255 of the subnegotiation; anything else is not allowed
          // there and is passed over.
          if (b == IAC) current.payload += static_cast<char>(IAC);
          state = State::Sb;
        }
        break;
    }
  }
}

Negotiator::Negotiator(std::vector<uint8_t> ours, std::vector<uint8_t> theirs)
    : oursAllowed(std::move(ours)), theirsAllowed(std::move(theirs)) {}

bool Negotiator::Allowed(const std::vector<uint8_t>& list, uint8_t option) const {
  return std::find(list.begin(), list.end(), option) != list.end();
}

std::string Negotiator::AskWill(uint8_t option) {
  if (us[option] != Q::No) return {};
  us[option] = Q::WantYes;
  return Negotiation(WILL, option);
}

std::string Negotiator::AskDo(uint8_t option) {
  if (him[option] != Q::No) return {};
  him[option] = Q::WantYes;
  return Negotiation(DO, option);
}

std::string Negotiator::Receive(uint8_t verb, uint8_t option) {
  switch (verb) {
    case WILL:
      switch (him[option]) {
        case Q::No:
          if (!Allowed(theirsAllowed, option)) return Negotiation(DONT, option);
          him[option] = Q::Yes;
          return Negotiation(DO, option);
        case Q::WantYes: him[option] = Q::Yes; return {};
        case Q::WantNo: him[option] = Q::No; return {};
        case Q::Yes: return {};
      }
      break;
    case WONT:
      switch (him[option]) {
        case Q::Yes: him[option] = Q::No; return Negotiation(DONT, option);
        case Q::WantYes:
        case Q::WantNo: him[option] = Q::No; return {};
        case Q::No: return {};
      }
      break;
    case DO:
      switch (us[option]) {
        case Q::No:
          if (!Allowed(oursAllowed, option)) return Negotiation(WONT, option);
          us[option] = Q::Yes;
          return Negotiation(WILL, option);
        case Q::WantYes: us[option] = Q::Yes; return {};
        case Q::WantNo: us[option] = Q::No; return {};
        case Q::Yes: return {};
      }
      break;
    case DONT:
      switch (us[option]) {
        case Q::Yes:
          us[option] = Q::No;
          refused[option] = true;
          return Negotiation(WONT, option);
        case Q::WantYes:
          us[option] = Q::No;
          refused[option] = true;
          return {};
        case Q::WantNo: us[option] = Q::No; return {};
        case Q::No: return {};
      }
      break;
    default: break;
  }
  return {};
}

}  // namespace telnet
