#pragma once
// The update window: it draws one update run (TExecucaoAtualizacao), from
// the clean-up of an earlier run to the installation's report. A list of
// seven steps, a gauge and four value labels show how far the run has
// come; its start button starts the run, Fechar ends it at any moment. The
// run's messages are the hidden labels of PanelIdioma, translated with the
// window, and its questions are asked in message boxes over the window.

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "platform/widgets/Gauge.h"
#include "platform/widgets/ImageList.h"
#include "update/ExecucaoAtualizacao.h"
#include "update/PerguntasDialogos.h"
#include "update/TextosAtualizacao.h"

class TDM;

class TFrmAtualizacao : public QDialog {
  Q_OBJECT
 public:
  // `pastaPrograma`: the installation folder (the executable's folder).
  TFrmAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent = nullptr);
  ~TFrmAtualizacao() override;

  // Event handlers, public so the window can be driven as the toolkit
  // drives it.
  void FormCreate();
  void ConnectButtonClick();
  void BDetalhesClick();
  void BFecharClick();
  void Timer1Timer();

  // The run this window draws.
  sono::update::TExecucaoAtualizacao& execucao() { return *execucao_; }
  // The messages' texts as the window's labels hold them now.
  sono::update::TextosAtualizacao textos() const;
  // The icon index an item of the step list shows (widgets::imagemEtapa).
  int iconeEtapa(int etapa) const;
  // True once the window has closed itself (end of an installation) or
  // was closed; a run started before showing may end that way.
  bool encerrada() const { return encerrada_; }

  // Components by their names.
  QFrame* Panel1;
  QLabel* Image1;
  QFrame* PanelEtapas;
  QListWidget* TreeView1;
  sono::widgets::TImageList* ImageList1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* LStatus;
  QLabel* LTamanho;
  QLabel* LBaixado;
  QLabel* LRestante;
  sono::widgets::TGauge* Gauge1;
  QPushButton* BDetalhes;
  QPushButton* ConnectButton;
  QPushButton* BFechar;
  QTimer* Timer1;
  QFrame* PanelIdioma;
  QLabel* lblConectado;
  QLabel* lblErroNaoPossivelEfetuarAtualizacao;
  QLabel* lblNaoHaConexaoComInternet;
  QLabel* lblNaoHaAtualizacoesDisponiveis;
  QLabel* lblClienteSemPermissaoAtualizacoes;
  QLabel* lblNaoPossivelBaixarArquivoAtualizacao;
  QLabel* lblTaxaTransferencia;
  QLabel* lblTransferenciaCompleta;
  QLabel* lblNaoPossivelCompletarDownloadAtualizacoes;
  QLabel* lblPorFavorTenteNovamente;
  QLabel* lblDescompactando;
  QLabel* lblErroDescompactarArquivoAtualizacao;
  QLabel* lblNaoPossivelEfetuarAtualizacao;
  QLabel* lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais;
  QLabel* lblAtualizacaoCancelada;
  QLabel* lblAtualizacaoConcluidaSucesso;
  QLabel* lblReinicieSistemaParaAtualizacoesTenhamEfeito;
  QLabel* lblConcluido;
  QLabel* lblInformeCpfCnpj;
  QLabel* lblClienteNaoEncontrado;
  QLabel* lblPacoteNaoAutenticado;
  QLabel* lblAssinaturaNaoConfere;
  QLabel* lblVersaoNaoMaisNova;
  QLabel* lblSemEspacoDisco;
  QLabel* lblServidorNaoRespondeu;
  QLabel* lblConexaoInterrompida;
  QLabel* lblServidorRecusouPedido;
  QLabel* lblBancoNaoRespondeu;
  QLabel* lblArquivosRestaurados;

 protected:
  void done(int r) override;

 private:
  void montarJanela();
  void montarPainelIdioma();
  void ligarExecucao();
  void mostrarEtapa(sono::update::Etapa etapa, sono::update::IconeEtapa icone);
  void limparMostrador();
  void mostrarTransferencia(qint64 recebidos, qint64 total);
  void fimTransferencia();
  void mostrarProgresso(double fracao);
  void mostrarOcupado(bool ocupado);

  TDM& dm_;
  std::shared_ptr<sono::update::TPerguntasDialogos> perguntas_;
  sono::update::TExecucaoAtualizacao* execucao_;
  QList<int> icones_;
  bool cursorEspera_ = false;
  bool encerrada_ = false;
};
