// The socket pictures (114 x 266 pixels, 16 colours), looked up by name without regard to
// case: drawn at build time (tools/socketart/) and built into the program as runs of colour.
#include "gui/socketart.h"

#include <QPainter>
#include <map>

#include "gui/socketpictures.h"
#include "shell/tprojfm.h"

namespace {

QImage Decode(const SocketPictureData& data) {
  QImage image(TSocketImage::Width, TSocketImage::Height, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (uint32_t rgb : kSocketPalette) table << (0xFF000000u | rgb);
  image.setColorTable(table);
  const int pixels = TSocketImage::Width * TSocketImage::Height;
  int at = 0;
  for (size_t i = 0; i + 1 < data.size && at < pixels; i += 2)
    for (int n = 0; n < data.runs[i] && at < pixels; ++n, ++at)
      image.scanLine(at / TSocketImage::Width)[at % TSocketImage::Width] = data.runs[i + 1];
  return image;
}

}  // namespace

QImage SocketPicture(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (key == "icsp128" || key == "icsp182") key = "icsp";  // the header, alike for every board
  static std::map<std::string, QImage> decoded;
  if (auto it = decoded.find(key); it != decoded.end()) return it->second;
  for (size_t i = 0; i < kSocketPictureCount; ++i)
    if (key == kSocketPictures[i].name) return decoded.emplace(key, Decode(kSocketPictures[i])).first->second;
  return QImage();
}

QImage RenderSocketImage(const TSocketImage& state) {
  QImage image(TSocketImage::Width, TSocketImage::Height, QImage::Format_RGB32);
  image.fill(state.Black ? Qt::black : QColor(192, 192, 192));
  const QImage picture = SocketPicture(state.Picture);
  if (!picture.isNull()) {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);  // a plain copy
    p.drawImage(0, 0, picture);
  }
  return image;
}
