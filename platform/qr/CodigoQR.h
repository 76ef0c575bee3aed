#pragma once
// A QR code of a text (an address a tablet joins by scanning it), drawn
// by Debian's libqrencode.

#include <QImage>
#include <QString>

namespace sono::qr {

// Black modules on white, `escala` pixels each, with the quiet zone of four
// modules the readers need; a null image when the text does not fit.
QImage imagemQR(const QString& texto, int escala = 4);

}  // namespace sono::qr
