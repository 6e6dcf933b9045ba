// The debug vector dialog TDebugFm.
#include "shell/debugform.h"

#include "engine/wire.h"
#include "shell/strutil.h"

TDebugFm::TDebugFm() : TForm("DebugFm") {
  Caption = KORVANTA_CAPTION("DEBUG Vector");
  NameControls({KORVANTA_CONTROL(Label1, KORVANTA_CAPTION("GOTO 0x")), KORVANTA_CONTROL(DbEdit),
                KORVANTA_CONTROL(OKButt, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(CancelButt, KORVANTA_CAPTION("Cancel")),
                KORVANTA_CONTROL(HelpButt, KORVANTA_CAPTION("Help"))});
  DbEdit.Text = "0000";
  DbEdit.MaxLength = 4;
}

char TDebugFm::DbEditKeyPress(char key) const {
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  if (key == 8 || key == 13 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F')) return key;
  return 0;
}

void TDebugFm::FormClose() {
  // Only hexadecimal digits count (a pasted text may hold others), at most four of them.
  std::string text;
  for (char c : DbEdit.Text)
    if (wire::DigitValue(c) >= 0) text += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  if (text.size() > 4) text = text.substr(0, 4);
  text = std::string(4 - text.size(), '0') + text;
  DbEdit.Text = text;
  unsigned address = 0;
  for (char c : text) address = address * 16 + static_cast<unsigned>(wire::DigitValue(c));
  const std::string hex = HexDigits(address / 2 + 0xF00000, 6);
  for (int i = 0; i < 3; ++i)
    DebugVectorBytes[i] = static_cast<uint8_t>(wire::DigitValue(hex[2 * i]) * 16 + wire::DigitValue(hex[2 * i + 1]));
  DebugVectorText = "0x EF F0 " + hex.substr(2, 2) + " " + hex.substr(4, 2);
}
