#pragma once
// The board's pop-up commands on the buttons of the current profile:
// delete a button, alter it or add one (through the button editor), and
// move it to another place of the board. Every command that changes the
// board ends with a rebuild, here or in the editor.

#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TDM;
class TFrmSonopaine;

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

  void ExcluirBoto1Click();
  void AlterarBoto1Click();
  void AlterarPosio1Click();
  void AdicionarBoto1Click();

  // Moves the button at board index `indice` to board place `lugar`
  // (1-based; past the end means last) and rebuilds the board.
  void MoverBotao(int indice, int lugar);
  // One new button per file, at the end of the current profile, described
  // and iconed as the editor would make it; then the board is rebuilt.
  void AdicionarArquivos(const QStringList& arquivos);

 private:
  // Board index of the button the menu was opened over; -1 for none.
  int indiceDoMenu() const;

  TDM& dm_;
  TFrmSonopaine& janela_;
  FabricaEditor editor_;
};

// The place an operator typed: a whole number, or 0 for anything else
// (blanks around it allowed; too large a number is not a place either).
int LerPosicao(const QString& texto);

}  // namespace sono::board
