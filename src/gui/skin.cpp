#include "gui/skin.h"

#include "gui/dialogs.h"
#include "gui/flywindow.h"
#include "gui/mainwindow.h"
#include "gui/qthost.h"
#include "gui/qtprompts.h"
#include "gui/translations.h"
#include "shell/tprojfm.h"

Skin::Skin(TProjFm& fm, QtPrompts& prompts, QtHost* host) : fm(fm), prompts(prompts), host(host) {
  // The window's own settings and the captions' language come first: the windows open in them.
  fm.ReadWindowSettings();
  fm.SetLanguages(AvailableLanguages());
  InstallLanguage(fm.CurrentLanguage());
  fm.OnLanguageChanged = [this] {
    InstallLanguage(this->fm.CurrentLanguage());
    SyncAll();
  };
  main = std::make_unique<MainWindow>(*this);
  windows.push_back(main.get());
  prompts.SetMainWindow(main.get());

  // The dialogs in the program's order; each window is made when it is first run.
  prompts.RegisterDialog(fm.PortFm, [this]() -> ModalWindow& { return *Port(); });
  prompts.RegisterDialog(fm.EraseFm, [this]() -> ModalWindow& { return *Erase(); });
  fly = std::make_unique<FlyWindow>(*this);
  windows.push_back(fly.get());
  prompts.RegisterDialog(fm.FuseEditFM, [this]() -> ModalWindow& { return *FuseEdit(); });
  prompts.RegisterDialog(fm.OscCalFm, [this]() -> ModalWindow& { return *OscCal(); });
  prompts.RegisterDialog(fm.EditFm, [this]() -> ModalWindow& { return *Edit(); });
  prompts.RegisterDialog(fm.EditCodeFm, [this]() -> ModalWindow& { return *EditCode(); });
  prompts.RegisterDialog(fm.FuseValFm, [this]() -> ModalWindow& { return *FuseVal(); });
  prompts.RegisterDialog(fm.DebugFm, [this]() -> ModalWindow& { return *Debug(); });

  if (host) host->AfterEvent = [this] { SyncAll(); };
  prompts.BeforeModal = [this] { SyncAll(); };
  SyncAll();
}

Skin::~Skin() {
  fm.OnLanguageChanged = nullptr;
  if (host) host->AfterEvent = nullptr;
  prompts.BeforeModal = nullptr;
  prompts.SetMainWindow(nullptr);
  prompts.ForgetDialogs();
  windows.clear();
  fly.reset();
  main.reset();
}

template <typename Window>
Window* Skin::Made(Window*& slot) {
  if (slot) return slot;
  slot = new Window(*this, main.get());  // the main window's, as every dialog
  windows.push_back(slot);
  slot->Sync();
  return slot;
}

PortWindow* Skin::Port() { return Made(port); }
EraseWindow* Skin::Erase() { return Made(erase); }
FuseEditWindow* Skin::FuseEdit() { return Made(fuseEdit); }
OscCalWindow* Skin::OscCal() { return Made(oscCal); }
EditWindow* Skin::Edit() { return Made(edit); }
EditCodeWindow* Skin::EditCode() { return Made(editCode); }
FuseValWindow* Skin::FuseVal() { return Made(fuseVal); }
DebugWindow* Skin::Debug() { return Made(debug); }

void Skin::SyncAll() {
  if (syncing) return;
  syncing = true;
  for (size_t i = 0; i < windows.size(); ++i) windows[i]->Sync();  // a window may be made meanwhile
  syncing = false;
}

void Skin::Forward(const std::function<void()>& event) {
  event();
  SyncAll();
}

void Skin::Run(const std::string& handler, int tag) {
  Forward([&] { fm.RunCommand(handler, tag); });
}
