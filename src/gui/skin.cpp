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

  auto add = [&](auto* window, TForm& form) {
    windows.push_back(window);
    prompts.RegisterDialog(form, *window);
    return window;
  };
  port = add(new PortWindow(*this, main.get()), fm.PortFm);
  erase = add(new EraseWindow(*this, main.get()), fm.EraseFm);
  fly = std::make_unique<FlyWindow>(*this);
  windows.push_back(fly.get());
  fuseEdit = add(new FuseEditWindow(*this, main.get()), fm.FuseEditFM);
  oscCal = add(new OscCalWindow(*this, main.get()), fm.OscCalFm);
  edit = add(new EditWindow(*this, main.get()), fm.EditFm);
  editCode = add(new EditCodeWindow(*this, main.get()), fm.EditCodeFm);
  fuseVal = add(new FuseValWindow(*this, main.get()), fm.FuseValFm);
  debug = add(new DebugWindow(*this, main.get()), fm.DebugFm);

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

void Skin::SyncAll() {
  if (syncing) return;
  syncing = true;
  for (SkinWindow* window : windows) window->Sync();
  syncing = false;
}

void Skin::Forward(const std::function<void()>& event) {
  event();
  SyncAll();
}

void Skin::Run(const std::string& handler, int tag) {
  Forward([&] { fm.RunCommand(handler, tag); });
}
