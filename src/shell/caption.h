// Captions for the translator. The core holds every caption, title and hint in the program's
// own (designed) text; the window shows it in the language chosen. These markers leave the
// text as it is: they only let Qt's lupdate find it (the build tells lupdate to read them as
// QT_TR_NOOP, QT_TRANSLATE_NOOP3 and Q_DECLARE_TR_FUNCTIONS), so that the translations are
// kept with Qt's own tools while the core stays free of Qt.
#pragma once

// A caption written in a member function of a class that names itself with KORVANTA_CAPTIONS:
// translated in the context of that class (the window that shows it).
#define KORVANTA_CAPTION(text) text
// A caption whose text stands for different words in different controls of one window
// ("编程": the Programmer menu, the Program command): translated for that control alone.
#define KORVANTA_CAPTION_OF(context, text, control) text
// In a class's body: its captions are translated in the context of that class's name.
#define KORVANTA_CAPTIONS(className)
