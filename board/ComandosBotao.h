#pragma once
// The board's pop-up commands on the buttons of the current profile:
// delete a button, alter it or add one (through the button editor), and
// move it to another place of the board. Every command that changes the
// board ends with a rebuild, here or in the editor.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class TDM;
class TFrmSonopaine;

namespace sono::playback {
class TPreEscuta;
}

namespace sono::board {

class TComandosBotao : public QObject {
  // Drops and drags on the board come here too: files dropped become
  // buttons, a button dragged with Ctrl onto another moves to its place.
  Q_OBJECT
 public:
  // The button editor for a mode, "Inserir" or "Alterar"; a new window for
  // each opening.
  using FabricaEditor = std::function<std::unique_ptr<QDialog>(QWidget* parent, const QString& modo)>;

  // The commands of `janela`'s pop-up menu, on `dm`'s button dataset.
  TComandosBotao(TDM& dm, TFrmSonopaine& janela);

  void setEditor(FabricaEditor f);
  // The player of "Pré-escuta"; without one the command is disabled.
  void setPreEscuta(playback::TPreEscuta* p);

  void ExcluirBoto1Click();
  void AlterarBoto1Click();
  void AlterarPosio1Click();
  void AdicionarBoto1Click();
  // Plays the button the menu was opened over on the pre-listen device, or
  // stops it when it is what sounds there.
  void PreEscuta1Click();

  // Moves the button at board index `indice` to board place `lugar`
  // (1-based; past the end means last) and rebuilds the board.
  void MoverBotao(int indice, int lugar);
  // One new button per file, at the end of the current profile, described
  // and iconed as the editor would make it; then the board is rebuilt. A
  // file whose path a button could not keep as it is makes none: those are
  // named in one message.
  void AdicionarArquivos(const QStringList& arquivos);

 private:
  // Board index of the button the menu was opened over; -1 for none.
  int indiceDoMenu() const;

  TDM& dm_;
  TFrmSonopaine& janela_;
  // Message label: dropped files that made no button, named after it.
  QLabel* lblArquivosNaoAdicionados_;
  FabricaEditor editor_;
  QPointer<playback::TPreEscuta> preEscuta_;
};

// The place an operator typed: a whole number, or 0 for anything else
// (blanks around it allowed; too large a number is not a place either).
int LerPosicao(const QString& texto);

}  // namespace sono::board
