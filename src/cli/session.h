// One run of korvanta-cli: the program's main window core on a real-time poll loop, with
// the command line's prompts. Everything the commands do goes through the program's own
// handlers; the session only feeds them the command line's choices and reads how each
// operation ended from the program's outcome.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/cliprompts.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/options.h"
#include "image/checksum.h"
#include "shell/loophost.h"
#include "shell/tprojfm.h"

// The loop host, with the program's "repaint now" shown at once (the status line before
// the reset pulse's wait, for instance).
class CliHost : public LoopHost {
public:
  std::function<void()> OnRepaint;
  void Repaint() override {
    LoopHost::Repaint();
    if (OnRepaint) OnRepaint();
  }
};

class Session {
public:
  Session(const CliOptions& options, Console& console);
  ~Session();

  // The board model and the chip file: CheckAndLoadChipData as the program runs it.
  int LoadChipFile();
  // The chip of --chip, selected as the chip selector does; then --icsp.
  int SelectChip(const std::string& name);
  // Opens the first HEX file and merges the others (--eeprom-override first).
  int LoadHexFiles();
  // Writes the image to -o with the Save command.
  int SaveImage();
  // The chip file and the chip of --chip.
  int PrepareChip();
  // The HEX files of an image that is written or programmed: data outside the chip's memory
  // fails the command unless --allow-outside is given (the program's message has named it).
  int LoadImage();
  // The image's checksum and SHA-256.
  ImageFigures Figures() const;
  std::string PortName() const;
  // Opens the port and resets the board; waits for its hello.
  int Connect();
  // Waits until the board's reset (and its greeting) is over.
  void WaitIdleAfterReset() { WaitIdle(false); }
  // Runs an operation's handler and waits until the program is idle again. -1 when it ran
  // to its end without a board failure (the caller judges its result), else the exit code.
  int RunOperation(const std::function<void()>& click);

  // The exit code for a failed step: a question left unanswered wins over the step's code.
  int Fail(int code) const { return prompts.unanswered ? kExitUnanswered : code; }

  const CliOptions& o;
  Console& console;
  CliHost host;
  CliPrompts prompts;
  // Why the last question that only its own option answers was refused ("" when none was).
  std::string refusal;
  std::unique_ptr<TProjFm> fm;

private:
  bool Idle() const { return !fm->Timer1.Enabled() && fm->Protocol.ProtocolState == psIdle; }
  // Runs the loop until the program is idle. false when a second interrupt abandons the wait.
  bool WaitIdle(bool operation);
  void ShowProgress();
  void BackToStartFolder();

  std::string startFolder;
  bool showProgress = false;
  mutable FiguresMemo figuresMemo;  // the image is hashed once while it stays the same
};
