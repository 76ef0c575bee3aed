#include "editors/ImagensEditores.h"

#include <QPainter>
#include <QPainterPath>

namespace sono::editors {

QPixmap imagemAtualizacao() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor azul(0x1f, 0x5f, 0xbf);
  // The globe: a disc with a meridian and the equator.
  p.setPen(QPen(azul.darker(130), 1));
  p.setBrush(QColor(0x9c, 0xc8, 0xff));
  p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(4.5, 1.5, 5, 11));
  p.drawLine(QPointF(1.5, 7), QPointF(12.5, 7));
  // The arrow around its lower right side, pointing up.
  p.setPen(QPen(QColor(0x2e, 0x9e, 0x3e), 1.6));
  QPainterPath arco;
  arco.arcMoveTo(QRectF(6, 5, 9, 9), -100);
  arco.arcTo(QRectF(6, 5, 9, 9), -100, 150);
  p.drawPath(arco);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2e, 0x9e, 0x3e));
  QPainterPath ponta;
  ponta.moveTo(13.2, 3.8);
  ponta.lineTo(15.8, 8.0);
  ponta.lineTo(11.0, 7.6);
  ponta.closeSubpath();
  p.drawPath(ponta);
  return pm;
}

}  // namespace sono::editors
