/*
 * Draws the update window's pictures in code: a 16 x 16 icon for each step state and the side
 * picture at any size. Icons start transparent, and the side picture starts from a vertical blue
 * gradient. All shapes come from fixed coordinates or, for the side picture, from its width and
 * height.
 */
#include "update/Imagens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace sono::update {
namespace {

// A check mark in icon coordinates, shared by the pending and done icons, which differ only in pen
// colour, width and dash.
QPainterPath tique() {
  QPainterPath p;
  p.moveTo(3, 8.5);
  p.lineTo(6.5, 12);
  p.lineTo(13, 4.5);
  return p;
}

}  // namespace

QImage iconeEtapa(IconeEtapa icone) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  // Only the strokes show; a value outside the switch returns a blank icon.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  switch (icone) {
    case Pendente: {
      QPen pen(QColor(0xa0, 0xa0, 0xa0), 1.6, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(pen);
      p.drawPath(tique());
      break;
    }
    case Feita: {
      p.setPen(QPen(QColor(0x1e, 0x9a, 0x2e), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(tique());
      break;
    }
    case Falhou: {
      p.setPen(QPen(QColor(0xd0, 0x1c, 0x1c), 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    }
    case EmAndamento: {
      // Right-pointing arrow: shaft from x 2 to 8, head from 8 to the tip at 14, 8.
      QPainterPath seta;
      seta.moveTo(2, 6);
      seta.lineTo(8, 6);
      seta.lineTo(8, 2.5);
      seta.lineTo(14, 8);
      seta.lineTo(8, 13.5);
      seta.lineTo(8, 10);
      seta.lineTo(2, 10);
      seta.closeSubpath();
      p.setPen(QPen(QColor(0x15, 0x6b, 0x22), 1));
      p.setBrush(QColor(0x2f, 0xb3, 0x3f));
      p.drawPath(seta);
      break;
    }
  }
  return img;
}

QPixmap imagemLateral(int largura, int altura) {
  QPixmap pm(largura, altura);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fundo(0, 0, 0, altura);
  fundo.setColorAt(0, QColor(0x1f, 0x4f, 0x9f));
  fundo.setColorAt(1, QColor(0x0b, 0x22, 0x4a));
  p.fillRect(pm.rect(), fundo);
  // A globe with a download arrow in front of it.
  const qreal r = largura * 0.34;
  // Radius and centre scale with the picture: at 160 by 320, r is 54.4 and the centre is at 80,
  // 115.2.
  const QPointF c(largura / 2.0, altura * 0.36);
  p.setPen(QPen(QColor(0xbf, 0xd8, 0xff), 2));
  p.setBrush(QColor(0x3a, 0x78, 0xd8));
  p.drawEllipse(c, r, r);
  p.setBrush(Qt::NoBrush);
  // The narrow ellipse and two lines are the globe's meridian and axes, drawn unfilled over it.
  p.drawEllipse(c, r * 0.45, r);
  p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
  QPainterPath seta;
  const qreal w = r * 0.42;
  // The arrow starts 0.35 r below the centre and has its tip 1.35 r lower: with r at 54.4, topo is
  // 134.24 and the tip is at 207.68, over the globe's bottom edge.
  const qreal topo = c.y() + r * 0.35;
  seta.moveTo(c.x() - w / 2, topo);
  seta.lineTo(c.x() + w / 2, topo);
  seta.lineTo(c.x() + w / 2, topo + r * 0.7);
  seta.lineTo(c.x() + w * 1.2, topo + r * 0.7);
  seta.lineTo(c.x(), topo + r * 1.35);
  seta.lineTo(c.x() - w * 1.2, topo + r * 0.7);
  seta.lineTo(c.x() - w / 2, topo + r * 0.7);
  seta.closeSubpath();
  p.setPen(QPen(QColor(0x10, 0x50, 0x18), 1.5));
  p.setBrush(QColor(0x4c, 0xd0, 0x5a));
  p.drawPath(seta);
  return pm;
}

}  // namespace sono::update
