#pragma once
// What playback needs of the board it plays on, and the top bar's sequence
// controls it drives. The board implements the interface; playback never
// sees its class or the window's.

#include <QPixmap>
#include <QString>

#include "platform/widgets/ImageList.h"
#include "platform/widgets/PngButton.h"
#include "platform/widgets/SpeedButton.h"
#include "playback/PosicaoTocavel.h"

class QCheckBox;
class QLabel;
class QObject;
class QWidget;

namespace sono::playback {

class IQuadroTocavel {
 public:
  virtual ~IQuadroTocavel() = default;

  virtual int quantidadeBotoes() const = 0;
  virtual widgets::TRSpeedButton* botao(int i) const = 0;
  // Board position of a button, hotkey action or anything a button owns;
  // -1 for anything else.
  virtual int indiceDe(const QObject* o) const = 0;
  // The playback slot of position i; null for a position this board does
  // not have (one of a board since rebuilt).
  virtual TPosicaoTocavel* posicao(int i) = 0;
  // BT_LOOP of the position's row, as kept when the board was built.
  virtual QString loop(int i) const = 0;
  // BT_DESCRICAO of the position's row, whole, as kept when the board was
  // built.
  virtual QString descricao(int i) const = 0;
  // The description of the profile the board was built for.
  virtual QString perfil() const = 0;

  // The scroll box the buttons sit on: it takes the focus on a hotkey.
  virtual QWidget* caixaRolagem() const = 0;
  // The twenty sequence-place icons.
  virtual widgets::TImageList* imagensSequencia() const = 0;

  // Rebuilds the board whole (every sound silenced, marks cleared).
  virtual void MontarBotoes() = 0;
  // The rebuild under way keeps every sounding button and the marks (the
  // board was changed by someone else); read between its start and end.
  virtual bool remontagemPreservaSom() const { return false; }
};

// The sequence controls of the top bar.
struct TControlesSequencia {
  QCheckBox* CbSequencia = nullptr;
  widgets::TPNGButton* BPlaySeq = nullptr;
  widgets::TPNGButton* BLimpaSeq = nullptr;
  QLabel* lblTocarSequencia = nullptr;
  QLabel* lblPararSequencia = nullptr;
  // BPlaySeq's pressed picture (the two bars) and its hover picture (the
  // play triangle), which take turns as its normal picture.
  QPixmap imagemPressionada;
  QPixmap imagemSobre;
};

}  // namespace sono::playback
