// Look of the windows: fonts, the silver palette, text conversion, and the small pictures
// of the buttons and menu items.
#pragma once

#include <QFont>
#include <QIcon>
#include <QString>
#include <string>

struct TControl;
class QWidget;

// Core text (UTF-8) to Qt and back.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }
// A core message text with "\r" line breaks as Qt shows it.
QString DisplayText(const std::string& text);

// Registers the font substitutions (the Windows families map to Liberation, DejaVu and a
// CJK family for the Chinese captions), the Fusion style and the silver palette.
void SetUpApplicationLook();
// "Courier New" 12 px (code panel), "Courier New" 11 px (status labels), "MS Sans Serif"
// 11 px (everything else).
QFont CodeFont();
QFont StatusFont();
QFont UiFont();
// A font of that family and pixel size.
QFont PixelFont(const char* family, int pixelSize);

// A caption of the core (a control's caption, a title, a hint) in the captions' language: its
// translation in the context of the core class that holds it (the window: "TProjFm",
// "TEraseFm"...), for that control where the translation tells controls apart, else the text
// itself. The core keeps the designed texts; only what is shown is translated.
QString Tr(const char* context, const std::string& text, const std::string& control = {});
// A hint, each of its lines translated by itself (the code view's hint carries the figures).
QString TrHint(const char* context, const std::string& text, const std::string& control = {});

// Shows a control's common state: enabled, visible, and its hint while ShowHint is on (in the
// captions' language when the window's context is given).
void ApplyControl(QWidget* widget, const TControl& control, const char* context = nullptr);

// The 16 x 16 picture of a command, drawn for the handler's name; a null icon for a
// command without one.
QIcon CommandIcon(const std::string& icon);
