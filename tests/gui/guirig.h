// The skin over a core in a folder of its own. The core runs on the test host (no tick,
// no wait, no quit) with scripted prompts, or with the real Qt prompts when a test drives
// the real dialogs and boxes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "envvar.h"
#include "fixture.h"
#include "gui/qtprompts.h"
#include "gui/skin.h"
#include "gui/skinstyle.h"
#include "scriptedprompts.h"
#include "base/textfile.h"
#include "shell/tprojfm.h"
#include "tempdir.h"
#include "testhost.h"

// The program's look, and no quit when a test closes the last window.
inline void PrepareApplication() {
  static const bool done = [] {
    QApplication::setQuitOnLastWindowClosed(false);
    SetUpApplicationLook();
    return true;
  }();
  (void)done;
}

struct GuiRig {
  // The locale the captions' language follows: the designed (Chinese) captions unless a test
  // asks for another.
  std::vector<std::unique_ptr<EnvVar>> locale;
  TempDir dir;
  TestHost host;
  ScriptedPrompts scripted;
  QtPrompts qtPrompts;
  std::unique_ptr<TProjFm> fm;
  std::unique_ptr<Skin> skin;

  explicit GuiRig(bool realPrompts = false, const char* lang = "zh_CN.UTF-8") {
    PrepareApplication();
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
      locale.push_back(std::make_unique<EnvVar>(variable, nullptr));
    locale.push_back(std::make_unique<EnvVar>("LANG", lang));
    for (const char* name : {"chipinfo.cid", "korvanta.hlp"}) {
      std::string bytes;
      ReadFileBytes(SourcePath(std::string("resources/") + name), bytes);
      dir.Write(name, bytes);
    }
    usesRealPrompts = realPrompts;
    Prompts& prompts = realPrompts ? static_cast<Prompts&>(qtPrompts) : scripted;
    fm = std::make_unique<TProjFm>(host, prompts, dir.Path());
    skin = std::make_unique<Skin>(*fm, qtPrompts, nullptr);
  }
  // The program closed and started again on the same folder (its pro.dat), as far as the
  // start-up.
  void Restart() {
    skin.reset();
    fm.reset();
    Prompts& prompts = usesRealPrompts ? static_cast<Prompts&>(qtPrompts) : scripted;
    fm = std::make_unique<TProjFm>(host, prompts, dir.Path());
    skin = std::make_unique<Skin>(*fm, qtPrompts, nullptr);
  }
  bool usesRealPrompts = false;
  ~GuiRig() {
    skin.reset();
    fm.reset();
    if (::chdir("/") != 0) {
    }
  }
};

// Runs `act` on the next modal window (dialog or message box; with W, the next one of that
// kind) once it is open.
template <class W = QWidget>
void WhenModal(std::function<void(std::type_identity_t<W>*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (W* modal = qobject_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start();
}

// The window's child of that name and kind; a missing one fails the test.
template <class W = QWidget>
W* Child(QWidget* window, const QString& name) {
  W* w = window->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

inline void SendKey(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

inline void TypeText(QWidget* target, const QString& text) {
  for (QChar c : text) SendKey(target, QKeySequence(QString(c).toUpper())[0].key(), QString(c));
}

inline void DoubleClick(QWidget* target) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QMouseEvent event(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}
