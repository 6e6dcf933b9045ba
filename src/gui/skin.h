// The Qt skin of the program: the main window and the nine dialog windows over one core.
// Every window forwards its events to the core and shows the core's state; after every
// forwarded event and every repaint of the host, all windows are brought up to date.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TProjFm;
class QtHost;
class QtPrompts;
class MainWindow;
class FlyWindow;
class PortWindow;
class EraseWindow;
class FuseEditWindow;
class OscCalWindow;
class EditWindow;
class EditCodeWindow;
class FuseValWindow;
class DebugWindow;

// A window of the skin: Sync shows the core's current state.
class SkinWindow {
public:
  virtual ~SkinWindow() = default;
  virtual void Sync() = 0;
};

class Skin {
public:
  // Creates the main window and the fly window, and registers the dialogs with the prompts in
  // the program's order (their windows are made when first run). With a Qt host, its timer
  // ticks and repaints bring the windows up to date (tests may drive the core on another host).
  Skin(TProjFm& fm, QtPrompts& prompts, QtHost* host);
  ~Skin();
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // Brings every window up to date with the core.
  void SyncAll();
  // Runs a forwarded event in the core, then brings every window up to date.
  void Forward(const std::function<void()>& event);
  // Forwards a command by its handler's name.
  void Run(const std::string& handler, int tag = 0);

  TProjFm& fm;
  QtPrompts& prompts;
  QtHost* const host;

  MainWindow* Main() const { return main.get(); }
  FlyWindow* Fly() const { return fly.get(); }
  // The dialog windows are made the first time they are run or asked for: the window starts
  // without them.
  PortWindow* Port();
  EraseWindow* Erase();
  FuseEditWindow* FuseEdit();
  OscCalWindow* OscCal();
  EditWindow* Edit();
  EditCodeWindow* EditCode();
  FuseValWindow* FuseVal();
  DebugWindow* Debug();

private:
  // The dialog window in slot, made (and brought up to date) when there is none yet.
  template <typename Window>
  Window* Made(Window*& slot);

  std::unique_ptr<MainWindow> main;
  std::unique_ptr<FlyWindow> fly;
  PortWindow* port = nullptr;  // the dialogs belong to the main window
  EraseWindow* erase = nullptr;
  FuseEditWindow* fuseEdit = nullptr;
  OscCalWindow* oscCal = nullptr;
  EditWindow* edit = nullptr;
  EditCodeWindow* editCode = nullptr;
  FuseValWindow* fuseVal = nullptr;
  DebugWindow* debug = nullptr;
  std::vector<SkinWindow*> windows;
  bool syncing = false;
};
