#pragma once
// The update window's pictures, drawn here so they need no files: the four
// step icons of the step list (16 x 16) and the picture at the left.

#include <QImage>
#include <QPixmap>

#include "update/Etapas.h"

namespace sono::update {

QImage iconeEtapa(IconeEtapa icone);  // 16 x 16
QPixmap imagemLateral(int largura, int altura);

}  // namespace sono::update
