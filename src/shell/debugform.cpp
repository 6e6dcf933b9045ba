// The debug vector dialog TDebugFm.
#include "shell/debugform.h"

#include "base/strutil.h"
#include "engine/wire.h"

TDebugFm::TDebugFm() : TForm("DebugFm") {
  Caption = KORVANTA_CAPTION("DEBUG Vector");
  NameControls({KORVANTA_CONTROL(Label1, KORVANTA_CAPTION("GOTO 0x")), KORVANTA_CONTROL(DbEdit),
                KORVANTA_CONTROL(OKButt, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(CancelButt, KORVANTA_CAPTION("Cancel")),
                KORVANTA_CONTROL(HelpButt, KORVANTA_CAPTION("Help"))});
  DbEdit.Text = "0000";
  DbEdit.MaxLength = 4;
}

char TDebugFm::DbEditKeyPress(char key) const { return HexEditKey(key); }

void TDebugFm::FormClose() {
  // Only hexadecimal digits count (a pasted text may hold others), at most four of them.
  const wire::DebugVectorGoto vector = wire::DebugVectorFor(DbEdit.Text);
  DbEdit.Text = vector.address;
  DebugVectorBytes = vector.bytes;
  DebugVectorText = vector.text;
}
