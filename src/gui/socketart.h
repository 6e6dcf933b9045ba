// The built-in socket pictures (114 x 266 pixels, 16 colours), looked up by name without
// regard to case, and the picture area as the core's socket state describes it.
#pragma once

#include <QImage>
#include <string>

struct TSocketImage;

// The named picture ("sockets", "pin813", ..., "icsp182"); a null image for an unknown name.
QImage SocketPicture(const std::string& name);
// The 114 x 266 picture area: black when the core filled it, with the named picture on top.
QImage RenderSocketImage(const TSocketImage& state);
