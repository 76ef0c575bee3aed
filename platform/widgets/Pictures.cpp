/*
 * Draws the toolbar and status pictures in code with QPainter, using the colours of paleta. Each
 * function paints on its own transparent canvas with antialiasing and returns it: small button
 * glyphs (page and pencil, sliders, triangle, two bars, tilted block, square, globe with arrow),
 * the step marks as 16x16 images, and a side picture sized by the caller. No state is shared
 * between them apart from the tick path.
 */
#include "platform/widgets/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace sono::widgets {

using namespace paleta;

namespace {

// Starts transparent so only the drawn shapes cover what is behind the picture.
QPixmap tela(int w, int h) {
  QPixmap p(w, h);
  p.fill(Qt::transparent);
  return p;
}

// The tick path is shared by the Pendente and Feita marks, which differ only in pen.
QPainterPath tique() {
  QPainterPath p;
  p.moveTo(3, 8.5);
  p.lineTo(6.5, 12);
  p.lineTo(13, 4.5);
  return p;
}

}  // namespace

// A page with three ruled lines at y = 4, 7 and 10. The half-pixel offsets put one-pixel lines on
// whole pixels.
QPixmap imagemEditarPerfil() {
  QPixmap pm = tela(16, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kCinza, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 10, 13));
  p.setPen(QPen(kCinzaClaro, 1));
  for (int y = 4; y <= 12; y += 3) p.drawLine(QPointF(3.5, y + 0.5), QPointF(9.5, y + 0.5));
  // The pencil across the lower right corner.
  p.setPen(Qt::NoPen);
  p.setBrush(kLaranja);
  QPainterPath lapis;
  lapis.moveTo(14.5, 5.5);
  lapis.lineTo(15.8, 6.8);
  lapis.lineTo(9.0, 13.6);
  lapis.lineTo(7.7, 12.3);
  lapis.closeSubpath();
  p.drawPath(lapis);
  p.setBrush(kGrafite);
  QPainterPath ponta;
  ponta.moveTo(7.7, 12.3);
  ponta.lineTo(9.0, 13.6);
  ponta.lineTo(7.0, 14.4);
  ponta.closeSubpath();
  p.drawPath(ponta);
  return pm;
}

QPixmap imagemOpcoes() {
  QPixmap pm = tela(14, 18);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The height of each slider's knob. Tracks sit 4.5 pixels apart, from x = 2.5 to 11.5.
  const int knobs[] = {5, 11, 7};
  for (int i = 0; i < 3; ++i) {
    const qreal x = 2.5 + i * 4.5;
    p.setPen(QPen(kCinza, 1.2));
    p.drawLine(QPointF(x, 2), QPointF(x, 16));
    p.setPen(QPen(kGrafite, 1));
    p.setBrush(kAzulClaro);
    p.drawRect(QRectF(x - 2, knobs[i] - 1.5, 4, 3));
  }
  return pm;
}

// A triangle pointing right, outlined in a darker shade of its fill.
QPixmap imagemTocar() {
  QPixmap pm = tela(16, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kAzul.darker(130), 1));
  p.setBrush(kAzul);
  QPainterPath t;
  t.moveTo(4, 2);
  t.lineTo(14, 8);
  t.lineTo(4, 14);
  t.closeSubpath();
  p.drawPath(t);
  return pm;
}

QPixmap imagemPausar() {
  QPixmap pm = tela(16, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kAzul.darker(130), 1));
  p.setBrush(kAzul);
  // Two equal rounded bars with a 2.5-pixel gap between them.
  p.drawRoundedRect(QRectF(3.5, 2.5, 3.5, 11), 1, 1);
  p.drawRoundedRect(QRectF(9.5, 2.5, 3.5, 11), 1, 1);
  return pm;
}

QPixmap imagemBorracha() {
  QPixmap pm = tela(16, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Rotates about the centre, so the two joined halves lie tilted across the 16x16 square.
  p.translate(8, 8);
  p.rotate(-35);
  p.setPen(QPen(kCinza, 1));
  p.setBrush(kRosa);
  p.drawRoundedRect(QRectF(-7, -3.5, 8, 7), 1.5, 1.5);
  p.setBrush(kAzulClaro);
  p.drawRoundedRect(QRectF(1, -3.5, 6, 7), 1.5, 1.5);
  return pm;
}

QPixmap imagemPararTudo() {
  QPixmap pm = tela(16, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kVermelho.darker(160), 1));
  p.setBrush(kVermelho);
  // One rounded square filling most of the canvas, outlined darker than its fill.
  p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
  return pm;
}

QPixmap imagemAtualizacao() {
  QPixmap pm = tela(16, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The globe: a disc with a meridian and the equator.
  p.setPen(QPen(kAzul.darker(130), 1));
  p.setBrush(kAzulCeu);
  p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
  p.setBrush(Qt::NoBrush);
  // A narrower ellipse inside the disc serves as the meridian.
  p.drawEllipse(QRectF(4.5, 1.5, 5, 11));
  p.drawLine(QPointF(1.5, 7), QPointF(12.5, 7));
  // The arrow around its lower right side, pointing up.
  p.setPen(QPen(kVerde, 1.6));
  QPainterPath arco;
  // The arc starts at -100 degrees and sweeps 150 degrees counter-clockwise. The triangle below
  // puts the head at its top end.
  arco.arcMoveTo(QRectF(6, 5, 9, 9), -100);
  arco.arcTo(QRectF(6, 5, 9, 9), -100, 150);
  p.drawPath(arco);
  p.setPen(Qt::NoPen);
  p.setBrush(kVerde);
  QPainterPath ponta;
  ponta.moveTo(13.2, 3.8);
  ponta.lineTo(15.8, 8.0);
  ponta.lineTo(11.0, 7.6);
  ponta.closeSubpath();
  p.drawPath(ponta);
  return pm;
}

// Returns a QImage rather than a QPixmap, with premultiplied alpha. Pendente draws the tick dotted
// and thin, Feita solid and thicker, Falhou a cross, and EmAndamento a right-pointing arrow.
QImage imagemEtapa(MarcaEtapa marca) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  switch (marca) {
    case MarcaEtapa::Pendente:
      p.setPen(QPen(kCinzaClaro, 1.6, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(tique());
      break;
    case MarcaEtapa::Feita:
      p.setPen(QPen(kVerde, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(tique());
      break;
    case MarcaEtapa::Falhou:
      p.setPen(QPen(kVermelho, 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case MarcaEtapa::EmAndamento: {
      QPainterPath seta;
      seta.moveTo(2, 6);
      seta.lineTo(8, 6);
      seta.lineTo(8, 2.5);
      seta.lineTo(14, 8);
      seta.lineTo(8, 13.5);
      seta.lineTo(8, 10);
      seta.lineTo(2, 10);
      seta.closeSubpath();
      p.setPen(QPen(kVerde.darker(150), 1));
      p.setBrush(kVerdeClaro);
      p.drawPath(seta);
      break;
    }
  }
  return img;
}

// The gradient covers the whole rect, so the pixmap needs no fill first. Every size is derived
// from the width and height: for a width of 100, the globe's radius is 34 and its centre lies at
// 36% of the height.
QPixmap imagemLateralAtualizacao(int largura, int altura) {
  QPixmap pm(largura, altura);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fundo(0, 0, 0, altura);
  fundo.setColorAt(0, kAzul.darker(120));
  fundo.setColorAt(1, kAzulNoite);
  p.fillRect(pm.rect(), fundo);
  // A globe with a download arrow in front of it.
  const qreal r = largura * 0.34;
  const QPointF c(largura / 2.0, altura * 0.36);
  p.setPen(QPen(kAzulCeu, 2));
  p.setBrush(kAzul.lighter(125));
  p.drawEllipse(c, r, r);
  p.setBrush(Qt::NoBrush);
  // Half-width ellipse and crossed lines give the meridians and equator.
  p.drawEllipse(c, r * 0.45, r);
  p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
  QPainterPath seta;
  const qreal w = r * 0.42;
  // The arrow starts 0.35 radius below the centre, has a shaft 0.42 radius wide, and its tip
  // reaches 1.35 radius below the arrow's top.
  const qreal topo = c.y() + r * 0.35;
  seta.moveTo(c.x() - w / 2, topo);
  seta.lineTo(c.x() + w / 2, topo);
  seta.lineTo(c.x() + w / 2, topo + r * 0.7);
  seta.lineTo(c.x() + w * 1.2, topo + r * 0.7);
  seta.lineTo(c.x(), topo + r * 1.35);
  seta.lineTo(c.x() - w * 1.2, topo + r * 0.7);
  seta.lineTo(c.x() - w / 2, topo + r * 0.7);
  seta.closeSubpath();
  p.setPen(QPen(kVerde.darker(200), 1.5));
  p.setBrush(kVerdeClaro);
  p.drawPath(seta);
  return pm;
}

}  // namespace sono::widgets
