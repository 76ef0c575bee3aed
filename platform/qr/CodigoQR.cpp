/*
 * Draws text as a QR code. The UTF-8 bytes are encoded in 8-bit mode at level M, and version 0
 * lets the library choose the smallest size that fits. Each dark module is painted as a black
 * square on white.
 */
#include "platform/qr/CodigoQR.h"

#include <qrencode.h>

#include <QPainter>

namespace sono::qr {

QImage imagemQR(const QString& texto, int escala) {
  const QByteArray utf8 = texto.toUtf8();
  QRcode* codigo = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
  if (!codigo) return {};
  const int lado = codigo->width;
  constexpr int kMargem = 4;
  escala = qMax(1, escala);
  // A 4-module quiet zone lies on each side: 21 modules at escala 4 give 116 pixels.
  QImage img((lado + 2 * kMargem) * escala, (lado + 2 * kMargem) * escala, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado; ++x)
      // The lowest bit of each module says whether it is dark.
      if (codigo->data[y * lado + x] & 1)
        p.fillRect((x + kMargem) * escala, (y + kMargem) * escala, escala, escala, Qt::black);
  p.end();
  QRcode_free(codigo);
  return img;
}

}  // namespace sono::qr
