#include "gui/flywindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "gui/skinstyle.h"
#include "shell/tprojfm.h"

namespace {
constexpr Qt::WindowFlags kFlyFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint;
}

FlyWindow::FlyWindow(Skin& skin) : skin(skin) {
  TFlyForm& fly = skin.fm.FlyForm;
  setObjectName(Q(fly.Name));
  setWindowFlags(kFlyFlags);
  setFixedSize(ClientWidth, ClientHeight);
  setWindowTitle(Q(fly.Caption));

  statusLabel = new QLabel(this);
  statusLabel->setObjectName(Q(fly.StatusLabel.Name));
  statusLabel->setGeometry(0, 3, ClientWidth, 25);
  statusLabel->setAlignment(Qt::AlignCenter);
  statusLabel->setTextFormat(Qt::PlainText);

  auto makeButton = [&](TButton& model, int x, void (TFlyForm::*handler)()) {
    auto* button = new QPushButton(Tr("TFlyForm", model.Caption, model.Name), this);
    button->setObjectName(Q(model.Name));
    button->setGeometry(x, 3, 74, 25);
    button->setIcon(CommandIcon(model.Icon));
    connect(button, &QPushButton::clicked, this, [this, handler] {
      TFlyForm& form = this->skin.fm.FlyForm;
      this->skin.Forward([&] { (form.*handler)(); });
    });
    return button;
  };
  progButt = makeButton(fly.ProgButt, 4, &TFlyForm::ProgButtClick);
  verfButt = makeButton(fly.VerfButt, 82, &TFlyForm::VerfButtClick);

  progressBar = new QProgressBar(this);
  progressBar->setObjectName(Q(fly.ProgressBar1.Name));
  progressBar->setGeometry(0, ClientHeight - 7, ClientWidth, 7);
  progressBar->setTextVisible(false);
}

void FlyWindow::Sync() {
  const TFlyForm& fly = skin.fm.FlyForm;
  setWindowTitle(Q(fly.Caption));
  for (auto [widget, model] : {std::pair<QPushButton*, const TButton*>{progButt, &fly.ProgButt},
                               std::pair<QPushButton*, const TButton*>{verfButt, &fly.VerfButt}}) {
    widget->setText(Tr("TFlyForm", model->Caption, model->Name));
    ApplyControl(widget, *model, "TFlyForm");
  }
  statusLabel->setText(Q(fly.StatusLabel.Caption));
  ApplyControl(statusLabel, fly.StatusLabel);
  progressBar->setRange(fly.ProgressBar1.Min, fly.ProgressBar1.Max);
  progressBar->setValue(fly.ProgressBar1.Shown());
  ApplyControl(progressBar, fly.ProgressBar1);

  const bool shouldShow = fly.Visible && !skin.fm.Closed;
  if (fly.StayOnTop != shownOnTop) {
    shownOnTop = fly.StayOnTop;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, shownOnTop);  // hides the window
    if (wasVisible && shouldShow) show();
  }
  if (shouldShow && !isVisible()) {
    show();
    raise();
  } else if (!shouldShow && isVisible()) {
    hide();
  }
}

bool FlyWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) skin.Forward([&] { skin.fm.FlyForm.FormActivate(); });
  return QWidget::event(e);
}

void FlyWindow::closeEvent(QCloseEvent* e) {
  // A form that is already invisible gets no FormClose. The event is accepted in both cases, so Qt
  // hides the window.
  if (skin.fm.FlyForm.Visible) skin.Forward([&] { skin.fm.FlyForm.FormClose(); });
  e->accept();
}
