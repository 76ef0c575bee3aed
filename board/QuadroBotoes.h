#pragma once
// The button board: the grid of square buttons of the current profile, its
// image lists, its hotkey actions and the per-button tables. MontarBotoes
// rebuilds it whole from the database; PosicionarBotoes re-flows it.
//
// A board button's index (0 = first, in the order of the button query) is
// its place in every table here, the index of its action in AL and, plus
// one, its row's record number in Q_Sonopaine.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <functional>

#include "board/VerificacaoArquivos.h"
#include "data/LinhaBotao.h"
#include "platform/pe/IconCache.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/SpeedButton.h"
#include "playback/QuadroTocavel.h"

class TDM;

namespace sono::skin {
class TSkinData;
}

namespace sono::board {

// What the board keeps of each button besides the button itself: its row
// as the board was built from it.
using TLinhaBotao = data::TLinhaBotao;

class TQuadroBotoes : public QObject, public playback::IQuadroTocavel {
  Q_OBJECT
 public:
  // The board of `dm`'s current profile fills `painel` (PanelSonopaine);
  // its hotkeys work while `painel`'s window is active. `pastaPrograma` is
  // where IconList.dll is.
  TQuadroBotoes(TDM& dm, QWidget* painel, const QString& pastaPrograma, QObject* parent = nullptr);
  ~TQuadroBotoes() override;

  void setSkin(skin::TSkinData* sd) { sd1_ = sd; }

  // Whether every rebuild has its buttons' files looked at (off the UI
  // thread): a button whose file is missing or not audio gets a red corner
  // and a hint naming the file. On unless switched off.
  void setVerificarArquivos(bool on) { verificarArquivos_ = on; }
  // The hint of such a button, in the current language.
  using TextoFalta = std::function<QString(TProblemaArquivo problema, const QString& alvo)>;
  void setTextoFalta(TextoFalta f) { textoFalta_ = std::move(f); }
  // A key no button takes (the stop-all key): a button naming it gets no
  // hotkey. A button that holds it now lets it go at once.
  void setAtalhoReservado(QKeyCombination k);
  QKeyCombination atalhoReservado() const { return atalhoReservado_; }

  // Rebuilds the board for the current row of DS_PerfilBotoes. While a
  // button row is being edited or inserted the rebuild waits until the
  // edit has ended, so the editor's row is never closed under it; while the
  // database answers another request it waits for that. The rows are read
  // before anything is torn down: when the database cannot give them the
  // board stays as it was (and keeps playing) and the error is shown. The
  // old buttons are then destroyed at once: a rebuild asked for from inside
  // a board button's own click must be queued, not run in it.
  void MontarBotoes();
  // The board read again because another terminal changed the database:
  // nothing happens when the profile's buttons are as the board shows them;
  // otherwise the board is rebuilt without silencing anything. A sounding
  // button goes on (gauge, fade, as-run line) in its new place; one no
  // longer in the profile plays to its end, without a place on the board,
  // and is then gone (a loop ends with its pass). Sequence marks stay on
  // the buttons that are still there, renumbered without gaps. Waits as
  // MontarBotoes does.
  void Reler();
  // The rebuild under way keeps what sounds (Reler), rather than silencing
  // everything (MontarBotoes).
  bool remontagemPreservaSom() const override { return preservando_; }
  // Lays out every button (and the gauge of a sounding one) in `colunas`
  // columns (fewer than 1 counts as 1).
  void PosicionarBotoes(int colunas);

  // The board as playback sees it: the board's buttons, then the positions
  // of buttons gone from the profile that still sound (no button there).
  int quantidadeBotoes() const override { return static_cast<int>(Posicoes.size()); }
  widgets::TRSpeedButton* botao(int i) const override;
  int indiceDe(const QObject* o) const override;
  playback::TPosicaoTocavel* posicao(int i) override;
  QString loop(int i) const override;
  QString descricao(int i) const override;
  QString perfil() const override { return perfil_; }
  QWidget* caixaRolagem() const override { return Sonopaine; }
  widgets::TImageList* imagensSequencia() const override { return ImageSeq; }
  // The column count for the board's present width and the current
  // profile's button size.
  int colunasAtuais() const;

  bool montagemPendente() const { return pendente_; }
  bool relerPendente() const { return relerPendente_; }
  // The check of the files of the last rebuild is still running.
  bool verificandoArquivos() const { return verificacao_->verificando(); }

  QWidget* const PanelSonopaine;
  // Both made anew by every rebuild.
  QPointer<QScrollArea> Sonopaine;
  QPointer<QWidget> PFundo;
  widgets::TImageList* const ImageBotoes;
  widgets::TImageList* const ImageSeq;
  widgets::TActionList* const AL;

  // One entry per board button. A position is empty while its button is
  // idle; its entries clear themselves when their object is destroyed.
  QList<QPointer<widgets::TRSpeedButton>> Botoes;
  // One per board button, and after them one per button gone from the
  // profile while it sounded (see Reler).
  QList<playback::TPosicaoTocavel> Posicoes;
  QList<TLinhaBotao> Linhas;

 signals:
  // Start and end of a rebuild: the sequence state is cleared at the start,
  // the sequence controls reset at the end.
  void montando();
  void montado();
  // A board button was clicked (or clicked by code).
  void botaoClicado(widgets::TRSpeedButton* botao);
  // A hotkey action ran.
  void acaoExecutada(QAction* acao);
  // The files of the last rebuild have all been looked at, and the buttons
  // whose files cannot sound marked.
  void arquivosVerificados();
  // The pop-up menu is asked for at `global`, over `botao` or (null) over
  // the empty board.
  void popupSolicitado(widgets::TRSpeedButton* botao, QPoint global);
  // Files were dropped on the board (from a file manager).
  void arquivosSoltos(const QStringList& arquivos);
  // The button at board index `de` was dragged (with Ctrl) onto the one at
  // `para`.
  void botaoSolto(int de, int para);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CriarBotao(int i, const TLinhaBotao& linha, int colunas);
  void CarregarIconesSequencia();
  int AdicionarIcone(const QString& arquivo, int indice, widgets::TImageList* lista);
  void PrepararTabelasBotoes(int n);
  void destruirQuadro();
  void montar(bool preservar);
  // A rebuild (or re-read) put off runs, unless a row is still in edit.
  void retomar();
  // What the board was built from: every column of every row, and the
  // profile's name and size.
  QString assinaturaAtual();
  struct TSomGuardado {
    int codigo = 0;
    int tag = 0;
    playback::TPosicaoTocavel posicao;
    bool barraVisivel = false;
  };
  QList<TSomGuardado> guardarSom();
  void devolverSom(QList<TSomGuardado>& guardados);
  void criarQuadro();
  int larguraQuadro() const;
  int tamanhoPerfil() const;
  void ajustarAoPainel();
  void iniciarArraste(widgets::TRSpeedButton* botao);
  void verificarArquivos();
  void marcarFalta(const TFaltaArquivo& f);
  bool tratarArraste(QObject* alvo, QEvent* e);
  // Those of the dropped `candidatos` that are files become buttons
  // (arquivosSoltos), looked at off the UI thread.
  void soltarArquivos(const QStringList& candidatos);

  TDM& dm_;
  QPointer<QWidget> painel_;  // the panel may go first when its window is torn down
  QString pastaPrograma_;
  pe::IconCache icones_;
  QSet<int> atalhosUsados_;  // the keys given to buttons of this board
  QKeyCombination atalhoReservado_;
  QString perfil_;  // the description of the profile the board was built for
  TVerificacaoArquivos* verificacao_;
  bool verificarArquivos_ = true;
  TextoFalta textoFalta_;
  skin::TSkinData* sd1_ = nullptr;
  QWidget* conteudo_ = nullptr;  // the scroll box's content: parent of the buttons
  bool pendente_ = false;
  bool relerPendente_ = false;
  bool montando_ = false;
  bool preservando_ = false;
  QString assinatura_;
  QList<QPair<int, int>> marcas_;  // place in the sequence, BT_CODIGO
  // Holds the players of buttons gone from the board while they sound.
  QObject* semLugar_;
};

}  // namespace sono::board
