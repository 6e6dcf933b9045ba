// Draws the socket pictures (114 x 266 pixels, 16 colours) once, at build time, and writes
// them as data for the program (src/gui/socketart.cpp shows them): the board's 40-pin ZIF
// socket with the chip where it goes, and the ICSP header.
//
//   korvanta_socketart OUT.cpp        (run with QT_QPA_PLATFORM=offscreen)
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kWidth = 114;
constexpr int kHeight = 266;

namespace {

// The 16 colours every picture is made of.
enum Ink {
  inkBlack, inkWhite, inkBoard, inkBoardDark, inkSocket, inkSocketLight, inkSlot, inkGold,
  inkGoldDark, inkSilver, inkGrey, inkChipEdge, inkRed, inkYellow, inkSilk, inkDarkGrey,
};
const QRgb kPalette[16] = {
    qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(30, 92, 56),    qRgb(19, 62, 37),
    qRgb(47, 100, 180),  qRgb(88, 140, 214),  qRgb(20, 48, 100),   qRgb(226, 178, 58),
    qRgb(140, 106, 30),  qRgb(200, 200, 200), qRgb(128, 128, 128), qRgb(60, 60, 60),
    qRgb(214, 40, 40),   qRgb(255, 224, 102), qRgb(176, 212, 184), qRgb(96, 96, 96),
};
QColor C(Ink ink) { return QColor::fromRgb(kPalette[ink]); }

// Socket geometry: 20 rows, 11 pixels apart; slots reach from the wide (600 mil) to the
// narrow (300 mil) pin positions, so both widths of chip fit.
constexpr int kBodyLeft = 22, kBodyRight = 104, kBodyTop = 16, kBodyBottom = 258;
constexpr int kFirstRow = 38, kRowPitch = 11;
constexpr int kWideLeft = 31, kWideRight = 95, kNarrowLeft = 47, kNarrowRight = 79;
int RowY(int row) { return kFirstRow + (row - 1) * kRowPitch; }

QFont PixelFont(int pixels, bool bold = true) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setStyleStrategy(QFont::NoAntialias);  // crisp in 16 colours
  return font;
}

void Text(QPainter& p, const QRect& box, const QString& text, Ink ink, int pixels, bool bold = true,
          int flags = Qt::AlignCenter) {
  p.setFont(PixelFont(pixels, bold));
  p.setPen(C(ink));
  p.drawText(box, flags, text);
}

void Background(QPainter& p) {
  p.fillRect(0, 0, kWidth, kHeight, C(inkBoard));
  // A thin silkscreen frame around the picture.
  p.setPen(C(inkBoardDark));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, kWidth - 1, kHeight - 1);
}

void Socket(QPainter& p, const QString& title) {
  Text(p, QRect(0, 1, kBodyRight, 13), title, inkWhite, 10);

  // Body with a raised band at the lever's end.
  p.setPen(C(inkSlot));
  p.setBrush(C(inkSocket));
  p.drawRect(kBodyLeft, kBodyTop, kBodyRight - kBodyLeft, kBodyBottom - kBodyTop);
  p.fillRect(kBodyLeft + 1, kBodyTop + 1, kBodyRight - kBodyLeft - 1, 11, C(inkSocketLight));
  p.setPen(C(inkSlot));
  p.drawLine(kBodyLeft + 1, kBodyTop + 12, kBodyRight - 1, kBodyTop + 12);
  p.fillRect(kBodyLeft + 1, kBodyTop + 13, 1, kBodyBottom - kBodyTop - 13, C(inkSocketLight));

  // The lever along the right side, its handle up beside the title.
  p.setPen(C(inkGrey));
  p.setBrush(C(inkSilver));
  p.drawRect(106, 6, 4, kBodyBottom - 12);
  p.drawRoundedRect(104, 2, 8, 10, 3, 3);
  p.fillRect(kBodyRight - 4, kBodyTop + 3, 8, 6, C(inkSilver));

  // 2 x 20 contacts.
  for (int row = 1; row <= 20; ++row) {
    const int y = RowY(row);
    for (int x0 : {kWideLeft - 4, kNarrowRight - 4}) {
      p.setPen(Qt::NoPen);
      p.setBrush(C(inkSlot));
      p.drawRoundedRect(x0, y - 3, 25, 7, 2, 2);
      p.fillRect(x0 + 2, y - 1, 21, 3, C(inkGold));
      p.fillRect(x0 + 2, y + 1, 21, 1, C(inkGoldDark));
    }
  }
  // Row numbers 1, 10, 11 and 20 moulded between the contact rows.
  for (int row : {1, 10, 11, 20}) Text(p, QRect(kNarrowLeft + 5, RowY(row) - 5, 22, 11), QString::number(row),
                                     inkSocketLight, 8, false);
}

// The arrow at the left edge pointing at the socket row of pin 1, with that row's number.
void PinOneArrow(QPainter& p, int row) {
  const int y = RowY(row);
  QPolygon arrow;
  arrow << QPoint(1, y - 6) << QPoint(14, y - 6) << QPoint(21, y) << QPoint(14, y + 6) << QPoint(1, y + 6);
  p.setPen(C(inkBlack));
  p.setBrush(C(inkRed));
  p.drawPolygon(arrow);
  Text(p, QRect(1, y - 6, 15, 13), QString::number(row), inkWhite, 9);
}

// A DIP chip of `pins` pins with pin 1 at socket row `row`, narrow (300 mil) or wide (600 mil).
void Chip(QPainter& p, int pins, int row, bool wide) {
  const int rows = pins / 2;
  // A wide chip leaves the outer ends of the contacts free, so its legs show on them.
  const int left = wide ? kWideLeft - 1 : kNarrowLeft - 7;
  const int right = wide ? kWideRight + 1 : kNarrowRight + 7;
  const int top = RowY(row) - 6;
  const int bottom = RowY(row + rows - 1) + 6;

  // Legs, seen at both sides of the body where they go into the contacts.
  for (int r = row; r < row + rows; ++r) {
    p.fillRect(left - 3, RowY(r) - 2, 3, 5, C(inkSilver));
    p.fillRect(right + 1, RowY(r) - 2, 3, 5, C(inkSilver));
  }
  p.setPen(C(inkChipEdge));
  p.setBrush(C(inkBlack));
  p.drawRect(left, top, right - left, bottom - top);
  // The notch at the pin 1 end and the dot at pin 1.
  p.setPen(C(inkChipEdge));
  p.setBrush(C(inkDarkGrey));
  const int mid = (left + right) / 2;
  p.drawChord(QRect(mid - 5, top - 5, 10, 10), 180 * 16, 180 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(C(inkWhite));
  p.drawEllipse(QPoint(left + 6, RowY(row)), 3, 3);

  // Lettering.
  const int height = bottom - top;
  const QRect inner(left + 2, top + 8, right - left - 4, height - 10);
  if (height >= 40) {
    Text(p, QRect(inner.left(), inner.center().y() - 12, inner.width(), 12), "PIC", inkSilver, 10);
    Text(p, QRect(inner.left(), inner.center().y(), inner.width(), 12), QString("%1 pin").arg(pins), inkSilver, 9);
  } else {
    Text(p, inner, QString::number(pins), inkSilver, 10);
  }
}

void IcspHeader(QPainter& p) {
  Text(p, QRect(0, 8, kWidth, 16), "ICSP interface", inkWhite, 11);
  p.fillRect(10, 27, kWidth - 20, 1, C(inkSilk));

  // The six-pin header: a black strip, gold pins, pin 1 square; the names beside it.
  constexpr int kPitch = 30, kFirst = 66;
  p.setPen(C(inkSilk));
  p.setBrush(Qt::NoBrush);
  p.drawRect(12, kFirst - 20, 90, 6 * kPitch + 10);
  p.setPen(C(inkChipEdge));
  p.setBrush(C(inkBlack));
  p.drawRect(18, kFirst - 13, 22, 5 * kPitch + 26);
  const char* names[6] = {"VPP", "VCC", "GND", "PGD", "PGC", "PGM"};
  for (int i = 0; i < 6; ++i) {
    const int y = kFirst + i * kPitch;
    p.setPen(C(inkGoldDark));
    p.setBrush(C(inkGold));
    if (i == 0)
      p.drawRect(24, y - 5, 10, 10);
    else
      p.drawEllipse(QPoint(29, y), 5, 5);
    p.fillRect(27, y - 1, 4, 2, C(inkGoldDark));
    Text(p, QRect(46, y - 8, 12, 16), QString::number(i + 1), inkYellow, 12, true, Qt::AlignLeft | Qt::AlignVCenter);
    Text(p, QRect(60, y - 8, 44, 16), names[i], inkWhite, 12, true, Qt::AlignLeft | Qt::AlignVCenter);
  }
  Text(p, QRect(0, kHeight - 26, kWidth, 12), "to the target", inkSilk, 10);
  Text(p, QRect(0, kHeight - 14, kWidth, 12), "board", inkSilk, 10);
}

// Reduces a drawing to the 16 colours of the palette (nearest colour, no dithering).
QImage ToSixteenColours(const QImage& drawing) {
  QImage out(drawing.size(), QImage::Format_Indexed8);
  QList<QRgb> table(std::begin(kPalette), std::end(kPalette));
  out.setColorTable(table);
  for (int y = 0; y < drawing.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
    uchar* dst = out.scanLine(y);
    QRgb last = 0;
    int lastIndex = -1;  // the colour of the pixel before, mostly the same
    for (int x = 0; x < drawing.width(); ++x) {
      if (lastIndex >= 0 && src[x] == last) {
        dst[x] = static_cast<uchar>(lastIndex);
        continue;
      }
      int best = 0, bestDistance = INT_MAX;
      for (int i = 0; i < 16; ++i) {
        const int dr = qRed(src[x]) - qRed(kPalette[i]), dg = qGreen(src[x]) - qGreen(kPalette[i]),
                  db = qBlue(src[x]) - qBlue(kPalette[i]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) best = i, bestDistance = distance;
      }
      dst[x] = static_cast<uchar>(best);
      last = src[x];
      lastIndex = best;
    }
  }
  return out;
}

struct SocketDrawing {
  const char* title;
  int pins;  // 0: the empty socket
  int row;
  bool wide;
};

QImage Draw(const SocketDrawing* socket) {
  QImage drawing(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&drawing);
  p.setRenderHint(QPainter::Antialiasing, false);
  Background(p);
  if (!socket) {
    IcspHeader(p);
  } else {
    Socket(p, socket->title);
    if (socket->pins) {
      Chip(p, socket->pins, socket->row, socket->wide);
      PinOneArrow(p, socket->row);
    }
  }
  p.end();
  return ToSixteenColours(drawing);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvanta_socketart OUT.cpp\n");
    return 2;
  }
  static const std::pair<const char*, SocketDrawing> sockets[] = {
      {"sockets", {"40-pin ZIF", 0, 0, false}},        {"pin813", {"8-pin DIP", 8, 13, false}},
      {"pin811", {"8-pin DIP", 8, 11, false}},     {"pin1413", {"14-pin DIP", 14, 13, false}},
      {"pin1411", {"14-pin DIP", 14, 11, false}},  {"pin18", {"18-pin DIP", 18, 2, false}},
      {"pin28n", {"28-pin narrow", 28, 1, false}}, {"pin28w", {"28-pin wide", 28, 1, true}},
      {"pin40", {"40-pin DIP", 40, 1, true}},
  };
  std::vector<std::pair<std::string, QImage>> pictures;
  for (const auto& [name, socket] : sockets) pictures.emplace_back(name, Draw(&socket));
  pictures.emplace_back("icsp", Draw(nullptr));  // the header is drawn alike for every board

  // Each picture as runs of one colour: a count (1 to 255) and a palette index.
  std::string out =
      "// Made by korvanta_socketart (tools/socketart/socketart.cpp) at build time: do not edit.\n"
      "#include \"gui/socketpictures.h\"\n\n";
  out += "const uint32_t kSocketPalette[16] = {";
  for (int i = 0; i < 16; ++i) out += (i ? ", 0x" : "0x") + QString::number(kPalette[i] & 0xFFFFFF, 16).toStdString();
  out += "};\n\n";
  std::string table;
  for (size_t p = 0; p < pictures.size(); ++p) {
    const QImage& image = pictures[p].second;
    std::vector<int> runs;
    int last = -1, count = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int index = image.pixelIndex(x, y);
        if (index == last && count < 255) {
          ++count;
          continue;
        }
        if (count > 0) runs.insert(runs.end(), {count, last});
        last = index;
        count = 1;
      }
    runs.insert(runs.end(), {count, last});
    out += "static const uint8_t kRuns" + std::to_string(p) + "[] = {";
    for (size_t i = 0; i < runs.size(); ++i) out += (i % 24 == 0 ? "\n    " : " ") + std::to_string(runs[i]) + ",";
    out += "\n};\n";
    table += "    {\"" + pictures[p].first + "\", kRuns" + std::to_string(p) + ", sizeof kRuns" + std::to_string(p) + "},\n";
  }
  out += "\nconst SocketPictureData kSocketPictures[] = {\n" + table + "};\n";
  out += "const size_t kSocketPictureCount = " + std::to_string(pictures.size()) + ";\n";

  FILE* file = std::fopen(argv[1], "wb");
  if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
