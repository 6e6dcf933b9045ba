#include "gui/socketart.h"

#include "shell/tprojfm.h"

QImage SocketPicture(const std::string&) { return {}; }

QImage RenderSocketImage(const TSocketImage& state) {
  QImage image(TSocketImage::Width, TSocketImage::Height, QImage::Format_RGB32);
  image.fill(state.Black ? Qt::black : QColor(192, 192, 192));
  return image;
}
