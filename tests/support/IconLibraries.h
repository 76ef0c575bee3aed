#pragma once
// Icon libraries for tests: `n` icons, each of its own colour, written as a
// resource-only module.

#include <QColor>
#include <QImage>
#include <QString>

#include "platform/pe/PeWriter.h"

namespace sono::test {

inline QImage iconeNumerado(int n) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(QColor::fromHsv((n * 37) % 360, 200, 220));
  return img;
}

inline bool escreverBibliotecaIcones(const QString& arquivo, int n) {
  pe::PeWriter lib;
  for (int i = 0; i < n; ++i) lib.addIconGroup(pe::ResourceName::fromId(quint16(i + 1)), {iconeNumerado(i)});
  return lib.write(arquivo);
}

}  // namespace sono::test
