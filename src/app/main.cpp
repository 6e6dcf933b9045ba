// The program: the core on Qt's event loop, with the simulated board available as a port.
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "gui/qthost.h"
#include "gui/qtprompts.h"
#include "gui/runtimedir.h"
#include "gui/skin.h"
#include "gui/skinstyle.h"
#include "shell/tprojfm.h"
#include "simboard.h"

namespace {

// The folder of the running executable, ending in "/".
std::string ExecutableDir(const char* argv0) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  ProvideRuntimeDir();
  QApplication app(argc, argv);  // takes Qt's own options (-platform, ...) out of argv
  QApplication::setApplicationName(QStringLiteral("Korvanta"));
  // The desktop entry and the icon that an installed program brings (korvanta.desktop, the
  // hicolor theme's korvanta icon).
  QApplication::setDesktopFileName(QStringLiteral("korvanta"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("korvanta")));
  QApplication::setQuitOnLastWindowClosed(false);  // the core decides when the program ends
  SetUpApplicationLook();

  const std::string appDir = ExecutableDir(argv[0]);
  RegisterSimBoard();

  // Positional parameters: HEX file, chip name, "/F", "/Q", port number.
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);

  QtHost host;
  QtPrompts prompts;
  int exitCode = 0;
  {
    TProjFm fm(host, prompts, appDir, params);
    {
      Skin skin(fm, prompts, &host);  // the main window, then the dialogs in their order
      if (!fm.Closed) exitCode = QApplication::exec();
    }
    host.ForgetTimers();
    // After "/Q", how the unattended run ended (0 only for its good result).
    if (exitCode == 0) exitCode = fm.ExitStatus();
  }
  return exitCode;
}
