#pragma once
// The program's small pictures, drawn here so they scale with the screen
// and need no files: the main window's top bar, the options window's update
// button and the update window's step marks and side picture. All of them
// take their colours from the one palette below.

#include <QColor>
#include <QImage>
#include <QPixmap>

namespace sono::widgets {

// The pictures' palette; outlines are its colours darkened.
namespace paleta {
inline const QColor kAzul(0x1f, 0x5f, 0xbf);        // play, pause, the globes
inline const QColor kAzulClaro(0x6f, 0xa8, 0xff);   // slider knobs, the eraser's sleeve
inline const QColor kAzulCeu(0x9c, 0xc8, 0xff);     // the small globe, the big one's lines
inline const QColor kAzulNoite(0x0b, 0x22, 0x4a);   // the foot of the update window's sky
inline const QColor kVerde(0x2e, 0x9e, 0x3e);       // done, the circling arrow
inline const QColor kVerdeClaro(0x4c, 0xd0, 0x5a);  // the arrows' fill
inline const QColor kVermelho(0xd8, 0x20, 0x20);    // stop all, failed
inline const QColor kRosa(0xf0, 0x6e, 0x8c);        // the eraser's rubber
inline const QColor kLaranja(0xe8, 0xa3, 0x17);     // the pencil
inline const QColor kGrafite(0x33, 0x33, 0x33);     // tips and small outlines
inline const QColor kCinza(0x60, 0x60, 0x60);       // outlines, slider rails
inline const QColor kCinzaClaro(0xa0, 0xa0, 0xa0);  // lines of a list, a step still to come
}  // namespace paleta

// The main window's top bar.
QPixmap imagemEditarPerfil();  // 16 × 16: a list with a pencil
QPixmap imagemOpcoes();        // 14 × 18: three sliders
QPixmap imagemTocar();         // 16 × 16: a blue play triangle
QPixmap imagemPausar();        // 16 × 16: two blue vertical bars
QPixmap imagemBorracha();      // 16 × 16: an eraser
QPixmap imagemPararTudo();     // 16 × 16: a red stop square

// "Verificar Atualizações": a globe with a circling arrow, 16 × 16.
QPixmap imagemAtualizacao();

// The update window: the mark of a step in its list (16 × 16) and the
// picture at its left (a globe with a download arrow).
enum class MarcaEtapa { Pendente, Feita, Falhou, EmAndamento };
QImage imagemEtapa(MarcaEtapa marca);
QPixmap imagemLateralAtualizacao(int largura, int altura);

}  // namespace sono::widgets
