// The socket picture: which built-in picture the picture area shows.
#include "base/boardmodels.h"
#include "shell/tprojfm.h"

void TProjFm::DrawTheSocket() {
  if (!ChipSelected()) {
    DrawBlankSocket();
    return;
  }
  SocketImage.Black = true;
  SocketImage.Picture.clear();
  ++SocketImage.Version;

  const BoardModel& model = BoardModelOf(ProgrammerModel);
  if (Options.Icsp || Chip.SocketType == 0) {
    PasteThePicture(model.IcspPicture);
    return;
  }
  switch (Chip.SocketType) {
    case 1: PasteThePicture(model.Pin8Picture); break;
    case 2: PasteThePicture("pin18"); break;
    case 3: PasteThePicture("pin28n"); break;
    case 4: PasteThePicture("pin28w"); break;
    case 5: PasteThePicture("pin40"); break;
    case 8: PasteThePicture(model.Pin14Picture); break;
    default: break;  // no picture for this package: the area stays black
  }
}

void TProjFm::DrawBlankSocket() { PasteThePicture("sockets"); }

void TProjFm::PasteThePicture(const std::string& name) {
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  SocketImage.Picture = lower;
  ++SocketImage.Version;
}
