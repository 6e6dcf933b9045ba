// The program's window built as the program builds it, ending at its first idle event: what
// bench_process times as the program's start. With --bare, a plain Qt window of the same size
// instead (Qt's own start on the same machine, the peer).
//
//   bench_gui_start FOLDER [--bare]     FOLDER: the program's folder (chipinfo.cid, pro.dat)
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>
#include <cstring>
#include <string>

#include "gui/qthost.h"
#include "gui/qtprompts.h"
#include "gui/skin.h"
#include "gui/skinstyle.h"
#include "shell/tprojfm.h"
#include "simboard.h"

namespace {

// Leaves the event loop the first time it has nothing to do.
void QuitWhenIdle() {
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                   [] { QCoreApplication::quit(); }, Qt::SingleShotConnection);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  if (argc > 2 && std::strcmp(argv[2], "--bare") == 0) {
    QWidget window;
    window.resize(632, 404);
    window.show();
    QuitWhenIdle();
    return QApplication::exec();
  }
  QApplication::setApplicationName(QStringLiteral("Korvanta"));
  QApplication::setQuitOnLastWindowClosed(false);
  SetUpApplicationLook();
  RegisterSimBoard();
  QtHost host;
  QtPrompts prompts;
  {
    TProjFm fm(host, prompts, folder);
    Skin skin(fm, prompts, &host);
    QuitWhenIdle();
    QApplication::exec();
    host.ForgetTimers();
  }
  return 0;
}
