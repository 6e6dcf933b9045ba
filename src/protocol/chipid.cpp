// Chip ID and calibration read (the handshake alone, stopping after the configuration read),
// and the OSCAL command.
#include "protocol/wire.h"
#include "shell/strutil.h"
#include "shell/tprojfm.h"

void TProjFm::ReadChipID1Click() {
  if (!CheckButtonsAllow(true)) return;
  if (!ChipIdReadable()) {
    ShowOutcome(Result::Refused, "Chip ID is not supported for this device.", mtInformation);
    return;
  }
  Protocol.ChipIdQuery = true;
  InitialiseProgrammerVariables(psNone);
}

void TProjFm::ReadCalibrationAndBG() { InitialiseProgrammerVariables(psNone); }

void TProjFm::ShowConfigurationQuery() {
  if (Protocol.ChipIdQuery) {
    InfoBox("[" + SelectedChipName() + "]" + "   " + "Version " + std::to_string(wire::ConfigRevision(Protocol.ConfigBlock)) +
            "\r\r" + "Chip ID = " + HexDigits(static_cast<unsigned>(wire::ConfigDeviceId(Protocol.ConfigBlock)), 4));
    return;
  }
  OscCalFm.OscEdit.Text = HexDigits(static_cast<unsigned>(wire::ConfigOscal(Protocol.ConfigBlock)), 2);
  OscCalFm.BGedit.Text = wire::BandgapText(wire::ConfigFuseWord(Protocol.ConfigBlock, 1));
}

void TProjFm::OscalButtClick() {
  if (!CheckButtonsAllow(true)) return;
  if (Image.RomData.empty()) {
    ShowOutcome(Result::Refused, "No OSCAL value in memory", mtInformation);
    return;
  }
  if (!SetOscalFmValues(true)) return;
  if (AutoUpdateFiles1.Checked) {
    TModalResult answer = Ask(Question::AutoUpdate,
        "Auto File Update is enabled.\r\rThe OSCAL data you change will not be programmed because all\rfile data "
        "will be reloaded at time of programming.\r\rDo you want to un-check this feature?",
        mbYesNoCancel, mtInformation);
    if (answer == mrCancel) return;
    if (answer == mrYes) AutoUpdateFiles1.Checked = false;
  }
  if (ShowModal(OscCalFm) == mrOk) Image.DataChanged = SetCalibrationValues();
}
