// The socket picture: which built-in picture the picture area shows.
#include "shell/boardmodels.h"
#include "shell/tprojfm.h"

void TProjFm::DrawTheSocket() {
  if (!ChipSelected()) {
    DrawBlankSocket();
    return;
  }
  SocketImage.Black = true;
  SocketImage.Picture.clear();
  ++SocketImage.Version;

  const int model = ModelIndex(ProgrammerModel);
  if (ICSPMode1.Checked || Chip.SocketType == 0) {
    PasteThePicture(model == 0 ? "icsp128" : model == 5 ? "icsp182" : "icsp");
    return;
  }
  const bool rt21 = model == 1;
  switch (Chip.SocketType) {
    case 1: PasteThePicture(rt21 ? "pin811" : "pin813"); break;
    case 2: PasteThePicture("pin18"); break;
    case 3: PasteThePicture("pin28n"); break;
    case 4: PasteThePicture("pin28w"); break;
    case 5: PasteThePicture("pin40"); break;
    case 8: PasteThePicture(rt21 ? "pin1411" : "pin1413"); break;
    default: break;  // no picture for this package: the area stays black
  }
}

void TProjFm::DrawBlankSocket() { PasteThePicture("sockets"); }

void TProjFm::PasteThePicture(const std::string& name) {
  std::string lower = name;
  // Only A to Z are folded, so the result does not depend on the locale.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  SocketImage.Picture = lower;
  ++SocketImage.Version;
}
